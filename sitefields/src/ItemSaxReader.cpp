// Reader of definition files: every "項目情報" element is handed to an item
// procedure with the names of its enclosing elements and the texts of its
// child elements.
#include "SiteFields.h"

#include <xml/pfxml.h>

namespace {
const char kItemElement[] = "項目情報";

bool OnlySpace(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    }
    return true;
}
}  // namespace

class CItemSaxReader::Handler : public pfxml::SaxContentHandler {
public:
    void Reset()
    {
        path.RemoveAll();
        current.Empty();
        buffer.clear();
        values.RemoveAll();
    }

    void StartElement(const std::string& localName, const std::string&,
                      const std::vector<pfxml::SaxAttribute>&) override
    {
        if (!current.IsEmpty()) path.Add(current);
        current = localName.c_str();
        if (current == kItemElement) {
            values.RemoveAll();
            buffer.clear();
        }
    }

    // Runs of white space only (the indentation between elements) are
    // dropped; any other run is kept whole.
    void Characters(const char* text, size_t length) override
    {
        if (!OnlySpace(text, length)) buffer.append(text, length);
    }

    void EndElement(const std::string&, const std::string&) override
    {
        if (current == kItemElement) {
            if (proc) proc(path, current, values);
            values.RemoveAll();
        } else {
            values.Add(Unescape(buffer).c_str());
            buffer.clear();
        }
        if (path.GetSize() > 0) {
            current = path[path.GetSize() - 1];
            path.RemoveAt(path.GetSize() - 1);
        }
    }

    ITEMPROC proc = nullptr;

private:
    // "\t" and "\n" written out in a value stand for a tab and a line feed.
    static std::string Unescape(const std::string& in)
    {
        std::string out;
        out.reserve(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] == '\\' && i + 1 < in.size() && (in[i + 1] == 't' || in[i + 1] == 'n')) {
                out += in[i + 1] == 't' ? '\t' : '\n';
                ++i;
            } else {
                out += in[i];
            }
        }
        return out;
    }

    CStringArray path;
    CString current;
    std::string buffer;
    CStringArray values;
};

CItemSaxReader::CItemSaxReader(const char* file) : m_strFile(file ? file : ""), m_pHandler(new Handler), m_status(0)
{
}

CItemSaxReader::~CItemSaxReader() { delete m_pHandler; }

void CItemSaxReader::SetItemProc(ITEMPROC proc) { m_pHandler->proc = proc; }

void CItemSaxReader::Reset() { m_pHandler->Reset(); }

int CItemSaxReader::Parse()
{
    pfxml::ParseError error;
    m_status = pfxml::ParseSaxFile(m_strFile, *m_pHandler, &error);
    m_strError = error.message.c_str();
    return m_status == pfxml::kOk ? 1 : 0;
}
