// The library's delivery entry points: the wizard and the copy, the checks
// a caller makes before them, and the completion-document check of the
// construction's standard module.
#include "PhotoExport.h"

#include <afxwin.h>
#include <rc/resources.h>

#include "Construction.h"
#include "CopyDlg.h"
#include "IndexWriter.h"
#include "ModuleSet.h"
#include "PathFunc.h"
#include "PeStrings.h"
#include "Settings.h"
#include "Wizard.h"
#include "XmlExpJob.h"

extern "C" int XmlExp(CConstruction* con, int photoOnly, CArray<long, long&>* ids)
{
    if (!con) return 0;
    rc::ModuleScope resources(rc::ThisModule());
    CString& install = pe::InstallFolder();
    install = GetHomeDir();
    path::RemovePathDelimiter(install);
    CXmlExpJob* job = new CXmlExpJob(photoOnly);
    // The definitions of the construction's standard (head, basic and
    // software information, index lists) are there before the wizard runs;
    // each planning reads them again for the standard then applied.
    job->construction = con;
    job->LoadDefinitions();
    int result = 0;
    CXmlExpWizard wizard(job, con, "提出用標準データ作成ウィザード");
    if (ids)
        wizard.m_set.photoIds.Copy(*ids);
    else
        con->GetXmlPic(wizard.m_set.photoIds, NULL);
    wizard.RestoreAnswers();
    const bool finished = wizard.DoModal() == ID_WIZFINISH;
    wizard.EndAnswers(finished);
    if (finished) {
        SetXmlDirsRegData(wizard.m_set.outputFolder, "ExPath");
        SetCurrentDirectory(install);
        // From here on the worker owns the job and deletes it.
        CXmlCopyDlg copy(DeliveryWorker, job);
        if (copy.DoModal() == IDOK) {
            wizard.SaveStartNumbers();
            result = 1;
        }
    } else {
        delete job;
    }
    return result;
}

extern "C" int XmlExpChecks(CConstruction* con, CArray<long, long&>* ids)
{
    if (!con) return 0;
    int count = 0;
    if (ids) {
        count = (int)ids->GetSize();
    } else {
        CArray<long, long&> all;
        con->GetXmlPic(all, NULL);
        count = (int)all.GetSize();
    }
    if (count == 0) {
        AfxMessageBox("提出データがありません。", MB_OK);
        return 0;
    }
    if (con->IsInvalidXmlCon(0))
        return AfxMessageBox("工事情報の必須項目データ未入力が有ります\n作業を継続しますか？", MB_OKCANCEL) == IDOK;
    return 1;
}

extern "C" int XmlLibChecks(CConstruction* con)
{
    if (!con) return -2;
    CString code = con->GetCriterionName();
    CXmlOutModuleSet modules(con->ID(), code);
    modules.SetStandard(con->GetEnterKbn());
    int r = modules.Select();
    int result = -1;
    if (r > 0) result = modules.GetUnInpChkFlg();
    modules.Exit();
    if (r < 0) {
        CString text;
        text.Format("「%s」のＤＬＬ初期化に失敗しました。", (LPCTSTR)code);
        AfxMessageBox(text, MB_OK);
        result = -2;
    }
    return result;
}

extern "C" int XmlConstructionFindings(long construction, CStringArray* rows)
{
    return rows ? pe::ConstructionFindings(construction, *rows) : 0;
}
