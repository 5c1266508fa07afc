// "データ管理フォルダ移動" of the photo management program: the data folder of
// the local database (photos, drawings, documents) copied to a folder the
// user chooses when the space there suffices, then registered as the new
// place. The template and the size texts are those of the construction
// information library's dialog.
#pragma once
#include <SiteFieldsDlgs.h>

#include <map>
#include <string>

class CDlgMovePicFolder : public CDlgMoveDataFolder {
public:
    explicit CDlgMovePicFolder(CWnd* pParent = NULL);

    // Kilobytes a folder takes with its sub-folders, each file in whole
    // clusters of the volume it lies on; links are not followed.
    static double UsedKilobytes(const char* folder);
    // "ディスク使用容量: ..." of a number of kilobytes.
    static CString UsedSpaceText(double kilobytes);
    // Whole megabytes free to the user at a folder; false when the volume
    // cannot be asked.
    static bool FreeMegabytes(const char* folder, ULONGLONG& megabytes);
    // The cluster size per volume, as found during this run.
    static std::map<std::string, int>& ClusterSizes();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnChooseFolder();
    DECLARE_MESSAGE_MAP()
};
