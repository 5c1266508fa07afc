#include "CopyDlg.h"

#include <rc/resources.h>

#include "PeResource.h"
#include "PeStrings.h"

BEGIN_MESSAGE_MAP(CXmlCopyDlg, CDialog)
    ON_BN_CLICKED(IDC_STOP, OnStop)
    ON_WM_CLOSE()
    ON_MESSAGE(WM_PE_PROGRESS, OnProgressMsg)
    ON_MESSAGE(WM_PE_ANIMATE, OnAnimateMsg)
END_MESSAGE_MAP()

CXmlCopyDlg::CXmlCopyDlg(AFX_THREADPROC worker, CXmlFolderBase* job, CWnd* parent)
    : CDialog(IDD, parent), m_pfnWorker(worker), m_pJob(job), m_bEnded(FALSE)
{
    m_hResource = rc::ThisModule();
}

CXmlCopyDlg::~CXmlCopyDlg() { WaitForWorker(); }

int CXmlCopyDlg::DoModal()
{
    int r = CDialog::DoModal();
    if (m_link) {
        std::lock_guard<std::mutex> guard(m_link->lock);
        m_link->window = NULL;
    }
    WaitForWorker();
    return r;
}

// The worker may still show a message (parented to the desktop once the
// dialog is gone), so the wait keeps the messages flowing.
void CXmlCopyDlg::WaitForWorker()
{
    if (!m_pThread) return;
    while (::WaitForSingleObject(m_pThread->m_hThread, 20) == WAIT_TIMEOUT) AfxPumpPendingMessages();
    delete m_pThread;
    m_pThread = NULL;
}

void CXmlCopyDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ANIMATE, m_anim);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

BOOL CXmlCopyDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The animation is found by its relative name: the install folder is the
    // current directory while a copy runs.
    if (m_anim.Open("Filecopy.avi")) m_anim.Play(0, (UINT)-1, (UINT)-1);
    m_progress.SetRange32(0, 32767);
    SetDlgItemText(IDC_COUNTER, "       件中       件目");
    SetDlgItemText(IDC_ITEMTEXT, "情報");
    m_link = std::make_shared<pe::CopyLink>();
    m_link->window = m_hWnd;
    m_link->job = m_pJob;
    if (m_pJob) {
        m_pJob->progressDlg = m_link;
        m_pJob->dialogAttached = true;
        m_pJob->running = 1;
        m_pThread = AfxBeginThread(m_pfnWorker, m_pJob, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        if (m_pThread) {
            m_pThread->m_bAutoDelete = FALSE;
            m_pThread->ResumeThread();
        }
    }
    return FALSE;  // the focus stays where it is
}

LRESULT CXmlCopyDlg::OnProgressMsg(WPARAM wParam, LPARAM)
{
    int n = (int)wParam;
    int total = 0;
    CString item;
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        if (m_link->job) total = m_link->job->totalCount;
        item = m_link->item;
    }
    // The total may be smaller than the count reached (several photos on one
    // line of the count) or 0: the bar never leaves its range.
    int shown = total > n ? total : n;
    m_progress.SetPos(shown > 0 ? (int)((long long)n * 32767 / shown) : 0);
    CString counter;
    counter.Format(pe::Str(IDS_COUNTER), shown, n);
    SetDlgItemText(IDC_COUNTER, counter);
    if (!item.IsEmpty()) SetDlgItemText(IDC_ITEMTEXT, item);
    return 0;
}

LRESULT CXmlCopyDlg::OnAnimateMsg(WPARAM wParam, LPARAM)
{
    if (wParam)
        m_anim.Play(0, (UINT)-1, (UINT)-1);
    else
        m_anim.Stop();
    return 0;
}

void CXmlCopyDlg::OnStop()
{
    std::lock_guard<std::mutex> guard(m_link->lock);
    if (m_link->job) m_link->job->running = 0;
    m_link->success = false;
}

// Enter and Esc stop the copy as the stop button does.
void CXmlCopyDlg::OnOK() { OnStop(); }
void CXmlCopyDlg::OnCancel() { OnStop(); }

// The worker closes the dialog once it has let go of the job. A close asked
// for while the job is still attached stops the copy; the dialog then ends
// when the worker closes it, so that the worker's last messages still have
// their window.
void CXmlCopyDlg::OnClose()
{
    bool ok;
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        if (m_link->job) {
            m_link->job->running = 0;
            m_link->success = false;
            if (m_pThread) return;
            m_link->job = NULL;
        }
        m_link->window = NULL;
        ok = m_link->success;
    }
    m_anim.Stop();
    m_bEnded = TRUE;
    EndDialog(ok ? IDOK : IDCANCEL);
}
