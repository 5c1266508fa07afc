#include "PicConvert.h"

#include <DBSystem.h>
#include <Dib.h>
#include <DlgCancel.h>
#include <PathFunc.h>
#include <Records.h>
#include <Recset.h>
#include <StrExt.h>
#include <imgfile.h>

#include <vector>

#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

const SIZE CDlgPicConvert::kSizes[5] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

namespace {

UINT TemplateOf(CDlgPicConvert::Kind kind)
{
    switch (kind) {
    case CDlgPicConvert::kJpeg: return 272;
    case CDlgPicConvert::kSize: return 270;
    default: return 286;
    }
}

// A packed DIB (header, colour table, bits) of a picture.
std::vector<BYTE> Packed(CDib& dib)
{
    std::vector<BYTE> out;
    if (!dib.m_lpBMIH || !dib.m_lpImage) return out;
    int header = dib.GetSizeHeader();
    DWORD bits = dib.GetSizeImage();
    if (!bits) {
        CSize s = dib.GetDimensions();
        bits = ((s.cx * dib.m_lpBMIH->biBitCount + 31) / 32) * 4 * std::abs(s.cy);
    }
    out.resize(header + bits);
    memcpy(out.data(), dib.m_lpBMIH, header);
    memcpy(out.data() + header, dib.m_lpImage, bits);
    return out;
}

}  // namespace

CDlgPicConvert::CDlgPicConvert(Kind kind, CWnd* view, CBCabinet* box, CArray<long, long&>& ids)
    : CDialog(TemplateOf(kind), nullptr), m_kind(kind), m_pView(view), m_pCab(box)
{
    m_ids.Copy(ids);
}

void CDlgPicConvert::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    if (m_kind == kSize) {
        DDX_Check(pDX, 1277, m_bNoEnlarge);
        DDX_Radio(pDX, 1019, m_nSize);
    }
}

BOOL CDlgPicConvert::OnInitDialog()
{
    if (m_kind == kSize) m_nSize = 0;
    CDialog::OnInitDialog();
    CString title, desc;
    int height = 70;
    int icon = 356;
    switch (m_kind) {
    case kJpeg:
        title = "JPEGﾌｧｲﾙ変換";
        desc = "選択された写真をJPEG形式で出力します。\n変換された写真は非提出写真として現在の写真箱に追加されます。";
        break;
    case kSize:
        title = "写真サイズ変換";
        desc = "選択された写真の画像サイズを変更します。\n変換後の写真はすべてJPEG形式になります。\n（元データの縦横比が指定"
               "サイズと異なる場合は縦横の小さい方のサイズに合わせられます）\nサイズ変換された写真は非提出写真として現在の写真"
               "箱に追加されます。";
        height = 110;
        icon = 355;
        break;
    case kRotate: {
        static const char* const titles[4][2] = {
            {"", "左右反転"}, {"右９０度回転", ""}, {"１８０度回転", "上下反転"}, {"左９０度回転", ""}};
        static const char* const what[4][2] = {
            {"", "左右反転"}, {"右９０度回転", ""}, {"１８０度回転", "上下反転"}, {"左９０度回転", ""}};
        // The picture shows the photo as it ends up: turned right, half round,
        // turned left, or mirrored left to right or top to bottom.
        static const int icons[4][2] = {{0, 360}, {357, 0}, {359, 361}, {358, 0}};
        int t = m_nTurns & 3, m = m_bMirror ? 1 : 0;
        title = titles[t][m];
        icon = icons[t][m];
        desc.Format("%d枚の選択された写真を%sします。\n回転された写真は非提出写真として現在の写真箱に追加されます。",
                    (int)m_ids.GetSize(), what[t][m]);
        break;
    }
    }
    SetWindowText(title);
    m_header.SetTitleText(title);
    m_header.SetDescText(desc);
    m_header.SetIconHandle(icon && AfxGetApp() ? AfxGetApp()->LoadIcon(icon) : nullptr);
    m_header.SetHeaderHeight(height);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    return TRUE;
}

bool CDlgPicConvert::IsUnsorted()
{
    CCabinet* cab = dynamic_cast<CCabinet*>(m_pCab);
    return cab && cab->ItemCon() && cab->ItemCon() == CDBSystem::GetNoFillingCab();
}

bool CDlgPicConvert::Skipped(CPicture* pic)
{
    CString file = pic->GetPicFileName(0);
    if (FileCheck::IsTiffG4(file)) return true;
    if (m_kind == kJpeg && FileCheck::GetMime(file) == "image/jpeg") return true;
    if (m_kind == kSize && m_bNoEnlarge) {
        int w = 0, h = 0;
        pic->GetField("PIC_WIDTH", w);
        pic->GetField("PIC_HEIGHT", h);
        int longSide = std::max(w, h), shortSide = std::min(w, h);
        const SIZE& s = kSizes[std::min(std::max(m_nSize, 0), 4)];
        if (s.cx >= longSide && s.cy >= shortSide) return true;
    }
    return false;
}

int CDlgPicConvert::Run()
{
    m_nConverted = 0;
    CDlgCancel cancel(this);
    cancel.DoCreate(this);
    cancel.ShowWindow(SW_SHOW);
    cancel.m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, m_ids.GetSize()));
    bool unsorted = IsUnsorted();
    bool copiedAny = false;
    for (INT_PTR i = m_ids.GetSize() - 1; i >= 0 && !cancel.IsCancel(); i--) {
        CPicture* pic = m_pCab ? m_pCab->FindByIDPic((int)m_ids[i]) : nullptr;
        if (!pic) continue;
        pic->Init(1);
        if (Skipped(pic)) {
            pic->Exit();
            continue;
        }
        CString name = pic->Name();
        if (name.IsEmpty() || unsorted) name = "(" + CStrExt::GetFileNameSpec(pic->GetPicFileName(0)) + ")";
        cancel.m_strMessage.Format("「%s」変換中", (LPCTSTR)name);
        cancel.UpdateData(FALSE);
        m_nConverted++;
        cancel.m_progress.SendMessage(PBM_SETPOS, m_nConverted);
        CDib dib;
        CString source = pic->GetPicFileName(0);
        int loaded = pic->LoadDib(dib, -1);
        pic->Exit();
        if (!loaded) {
            // An unreadable picture gets no copy; the run goes on only after an earlier copy.
            if (!copiedAny) break;
            continue;
        }
        std::vector<BYTE> bits = Packed(dib);
        CSize size(kSizes[std::min(std::max(m_nSize, 0), 4)]);
        CPicture* copy = bits.empty() ? nullptr
                                      : m_pCab->EffectCopy((BITMAPINFO*)bits.data(), pic, 1, m_kind == kSize ? &size : nullptr);
        if (!copy) {
            CString text;
            text.Format("「%s」を変換できませんでした。", (LPCTSTR)name);
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
            break;
        }
        copiedAny = true;
        if (m_kind != kJpeg && ExifGetAllTags(source)) ExifSetAllTags2(copy->GetPicFileName(0), &dib);
        copy->Init(1);
        CString empty;
        copy->SetField("写真整理フラグ", empty);
        copy->SetField("代表写真", empty);
        if (copy->GetRecset()) copy->GetRecset()->Dispose();
        copy->Exit();
        if (m_kind == kRotate) {
            CString file = copy->GetPicFileName(0);
            if (!FileCheck::RotateImage(file, m_nTurns, m_bMirror, 90, 0)) {
                // A copy that could not be turned is not left behind as if it were.
                m_pCab->DeletePic(copy);
                CString text;
                text.Format("「%s」を回転できませんでした。", (LPCTSTR)name);
                AfxMessageBox(text, MB_OK | MB_ICONSTOP);
                cancel.DoExit();
                return m_nConverted;
            }
            copy->Init(1);
            copy->ReloadPicture();
            copy->Exit();
        }
    }
    cancel.DoExit();
    if (m_nConverted == 0) AfxMessageBox("変換された写真はありませんでした。", MB_OK | MB_ICONINFORMATION);
    else if (m_kind != kRotate) TellOthers();
    return m_nConverted;
}

void CDlgPicConvert::TellOthers()
{
    CCabinet* cab = dynamic_cast<CCabinet*>(m_pCab);
    if (!cab) return;
    CString name;
    CDBSystem::GetCurName(name);
    if (IsUnsorted()) {
        if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(-1, cab->ID())) {
            CDBSystem::QueAllUserMsg(0x100000, name);
        } else {
            CString empty;
            CDBSystem::QueAllUserMsg(0x200000, empty);
        }
        return;
    }
    CConstruction* con = cab->ItemCon();
    if (!con) return;
    CString text;
    text.Format("%sによって写真箱の内容が変更されました。\n写真箱を再ロードします。", (LPCTSTR)("『" + name + "』さん"));
    CDBSystem::QueSameConUserMsg((int)con->ID(), (int)cab->ID(), 1024, text);
}

void CDlgPicConvert::OnOK()
{
    if (!UpdateData(TRUE)) return;
    Run();
    EndDialog(IDOK);
}

// ---- JPEG quality ---------------------------------------------------------------------

int CDlgJpegDetail::IndexOfQuality(int quality)
{
    switch (quality) {
    case 70: return 0;
    case 90: return 2;
    case 100: return 3;
    default: return 1;
    }
}

int CDlgJpegDetail::QualityOfIndex(int index)
{
    static const int q[4] = {70, 80, 90, 100};
    return index >= 0 && index < 4 ? q[index] : 80;
}

void CDlgJpegDetail::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 1068, m_nQuality);
    DDX_Check(pDX, 1284, m_bProgressive);
}
