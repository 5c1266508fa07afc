// Makes a program's desktop icons from its own icon resource: for each size
// of the desktop's icon theme, OUT/NxN/apps/NAME.png.
//
//   nxsuite_icons OUT NAME SOURCE[@X,Y,W,H]
//
// SOURCE is an .ico file (every image in it is read; each size takes the
// image of that size, else the largest) or a tool bar bitmap, of which the
// rectangle after "@" is taken and its background (the colour of its corner)
// made transparent.
// Sizes that are a whole multiple of the picture keep its pixels sharp; the
// others are scaled smoothly.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <cstdio>
#include <vector>

namespace {

int Fail(const QString& text)
{
    std::fprintf(stderr, "nxsuite_icons: %s\n", qPrintable(text));
    return 1;
}

// A square picture with the image centred on a transparent ground.
QImage Square(const QImage& image)
{
    int side = qMax(image.width(), image.height());
    QImage out(side, side, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage((side - image.width()) / 2, (side - image.height()) / 2, image);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() != 4) return Fail("usage: nxsuite_icons OUT NAME SOURCE[@X,Y,W,H]");
    const QString out = args[1], name = args[2];
    QString source = args[3];
    QRect crop;
    QRegularExpressionMatch m = QRegularExpression("^(.*)@(\\d+),(\\d+),(\\d+),(\\d+)$").match(source);
    if (m.hasMatch()) {
        source = m.captured(1);
        crop = QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
    }

    std::vector<QImage> images;
    QImageReader reader(source);
    do {
        QImage image = reader.read();
        if (image.isNull()) break;
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (!crop.isNull()) {
            if (!image.rect().contains(crop)) return Fail(source + ": the rectangle lies outside the picture");
            image = image.copy(crop);
            const QRgb ground = image.pixel(0, 0);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == ground) image.setPixel(x, y, 0);
        }
        images.push_back(Square(image));
    } while (reader.jumpToNextImage());
    if (images.empty()) return Fail(source + ": " + reader.errorString());

    const QImage* largest = &images.front();
    for (const QImage& image : images)
        if (image.width() > largest->width()) largest = &image;

    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QImage* from = largest;
        for (const QImage& image : images)
            if (image.width() == size) from = &image;
        QImage icon = *from;
        if (icon.width() != size)
            icon = icon.scaled(size, size, Qt::IgnoreAspectRatio,
                               size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation);
        QString dir = QString("%1/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(dir)) return Fail("cannot make " + dir);
        QString file = dir + "/" + name + ".png";
        if (!icon.save(file, "PNG")) return Fail("cannot write " + file);
    }
    return 0;
}
