// The schedule dialogs of the backup job.
#include <ctime>

#include "HostAdminRes.h"
#include "HostAdminUI.h"

namespace {

// Two dialogs edit one backup schedule: the outer one chooses between a single run and a recurring
// schedule, and the inner one edits the details of a recurring one on the schedule the outer hands
// to it. Dates and times pass between the controls and the schedule as decimal integers, yyyymmdd
// and hhmmss. The inner dialog changes the shared schedule only when its OK succeeds. The job
// itself is written only after the outer OK, which first sees that the job exists and then saves
// the schedule.
CDateTimeCtrl* Picker(CWnd* dlg, UINT id) { return static_cast<CDateTimeCtrl*>(dlg->GetDlgItem(id)); }

int Today()
{
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 (124, 2, 5) becomes 20240305.
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

void SetDate(CWnd* dlg, UINT id, int yyyymmdd)
{
    CDateTimeCtrl* p = Picker(dlg, id);
    if (!p) return;
    SYSTEMTIME st;
    memset(&st, 0, sizeof st);
    // Zero stands for "no date given" and must be replaced before the split, since month 0 and day
    // 0 are no date a picker accepts.
    if (yyyymmdd == 0) yyyymmdd = Today();
    st.wYear = (WORD)(yyyymmdd / 10000);
    // For 20240305, dividing by 100 gives 202403, and the remainder by 100 is month 3.
    st.wMonth = (WORD)(yyyymmdd / 100 % 100);
    st.wDay = (WORD)(yyyymmdd % 100);
    p->SetTime(&st);
}

void SetClock(CWnd* dlg, UINT id, int hhmmss)
{
    CDateTimeCtrl* p = Picker(dlg, id);
    if (!p) return;
    SYSTEMTIME st;
    memset(&st, 0, sizeof st);
    // The picker takes a whole SYSTEMTIME, so a time alone needs a valid date beside it; today's
    // serves. 93005 then splits into 9:30:05.
    int today = Today();
    st.wYear = (WORD)(today / 10000);
    st.wMonth = (WORD)(today / 100 % 100);
    st.wDay = (WORD)(today % 100);
    st.wHour = (WORD)(hhmmss / 10000);
    st.wMinute = (WORD)(hhmmss / 100 % 100);
    st.wSecond = (WORD)(hhmmss % 100);
    p->SetTime(&st);
}

int GetDate(CWnd* dlg, UINT id)
{
    SYSTEMTIME st;
    memset(&st, 0, sizeof st);
    // A missing control or one without a valid date yields today, so callers get a real date and
    // never 0.
    if (!Picker(dlg, id) || Picker(dlg, id)->GetTime(&st) != GDT_VALID) return Today();
    return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

int GetClock(CWnd* dlg, UINT id)
{
    SYSTEMTIME st;
    memset(&st, 0, sizeof st);
    // Here the fallback is 0, which is also the value for midnight; callers cannot tell the two
    // apart.
    if (!Picker(dlg, id) || Picker(dlg, id)->GetTime(&st) != GDT_VALID) return 0;
    return st.wHour * 10000 + st.wMinute * 100 + st.wSecond;
}

void Enable(CWnd* dlg, std::initializer_list<UINT> ids, BOOL on)
{
    for (UINT id : ids)
        if (CWnd* w = dlg->GetDlgItem(id)) w->EnableWindow(on);
}

void Show(CWnd* dlg, std::initializer_list<UINT> ids, BOOL on)
{
    for (UINT id : ids)
        if (CWnd* w = dlg->GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

int Number(CWnd* dlg, UINT id)
{
    CString text;
    dlg->GetDlgItemText(id, text);
    // Empty or non-numeric text gives 0, which is why the callers raise the result to at least 1.
    return atoi(text);
}

void SetNumber(CWnd* dlg, UINT id, int n)
{
    CString text;
    text.Format("%d", n);
    dlg->SetDlgItemText(id, text);
}

// The position in this table is the bit number of the day: Sunday is 1, Monday 2, up to Saturday
// 64. Reordering it would change the meaning of stored weekly schedules.
const UINT kDayBoxes[] = {IDC_JS_SUN, IDC_JS_MON, IDC_JS_TUE, IDC_JS_WED, IDC_JS_THU, IDC_JS_FRI, IDC_JS_SAT};
// Indexed by the row of the ordinal list, so the fifth row, "last", is 16 and not 5.
const int kOrdinals[] = {1, 2, 4, 8, 16};

}  // namespace

// ---- one run or recurring ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CScheduleDlg, CDialog)
    ON_BN_CLICKED(IDC_SC_ONCE, OnOnce)
    ON_BN_CLICKED(IDC_SC_RECURRING, OnRecurring)
    ON_BN_CLICKED(IDC_SC_CHANGE, OnChange)
END_MESSAGE_MAP()

CScheduleDlg::CScheduleDlg(const ServerLogin& sa, const JobTarget& target, CWnd* parent)
    : CDialog(IDD_SCHEDULE, parent), m_job(sa, CSqlJob::BackupJobName()), m_sa(sa), m_target(target)
{
    // The job is looked up at construction, so its schedule is at hand before any window is
    // opened; OnInitDialog reads it afresh.
    m_job.Exists();
    m_scheduleExists = m_job.LoadSchedule(m_schedule);
}

int CScheduleDlg::SaveSchedule()
{
    m_scheduleExists = m_job.SaveSchedule(m_schedule);
    return m_scheduleExists;
}

int CScheduleDlg::DeleteJob()
{
    m_scheduleExists = 0;
    return m_job.Delete();
}

CString CScheduleDlg::GetScheduleText()
{
    // Loaded into a local, so the text describes what the job holds and edits pending in
    // m_schedule are neither shown nor overwritten. Without a stored schedule the text is empty.
    CJobSchedule stored;
    return m_job.LoadSchedule(stored) == 1 ? stored.GetText() : CString();
}

// Changes the controls only. The schedule keeps its kind until OnOK, so switching to a single run
// and back does not lose the recurring settings.
void CScheduleDlg::ShowKind(bool once)
{
    CheckRadioButton(IDC_SC_ONCE, IDC_SC_RECURRING, once ? IDC_SC_ONCE : IDC_SC_RECURRING);
    Enable(this, {IDC_SC_DATE, IDC_SC_TIME, IDC_SC_DATELABEL, IDC_SC_TIMELABEL}, once);
    Enable(this, {IDC_SC_CHANGE}, !once);
    SetDlgItemText(IDC_SC_TEXT, once ? CString() : m_schedule.GetText());
}

BOOL CScheduleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Defaults are used both when there is no job and when the job has no schedule; the second
    // test is skipped without a job.
    if (!m_job.Exists() || !m_job.LoadSchedule(m_schedule)) m_schedule.SetDefaults();
    bool once = m_schedule.freq_type == 1;
    if (once) {
        SetDate(this, IDC_SC_DATE, m_schedule.active_start_date);
        SetClock(this, IDC_SC_TIME, m_schedule.active_start_time);
    } else {
        // The single-run pickers are disabled now but filled anyway, so that switching to a single
        // run starts at today, 00:00:00.
        SetDate(this, IDC_SC_DATE, 0);
        SetClock(this, IDC_SC_TIME, 0);
    }
    ShowKind(once);
    return TRUE;
}

void CScheduleDlg::OnOnce() { ShowKind(true); }

void CScheduleDlg::OnRecurring()
{
    // A single-run schedule has no recurrence to show, so defaults replace it; one that already
    // recurs is kept.
    if (m_schedule.freq_type == 1) m_schedule.SetDefaults();
    ShowKind(false);
}

void CScheduleDlg::OnChange()
{
    if (m_schedule.freq_type == 1) m_schedule.SetDefaults();
    CJobScheduleDlg dlg(m_schedule, this);
    // The result needs no test: on cancel the inner dialog has not touched the schedule, and
    // refreshing the text is harmless.
    dlg.DoModal();
    SetDlgItemText(IDC_SC_TEXT, m_schedule.GetText());
}

void CScheduleDlg::OnOK()
{
    // The radio button decides, not freq_type, because choosing a single run leaves the schedule
    // unchanged until here.
    if (IsDlgButtonChecked(IDC_SC_ONCE) == BST_CHECKED) {
        m_schedule.active_start_date = GetDate(this, IDC_SC_DATE);
        m_schedule.active_start_time = GetClock(this, IDC_SC_TIME);
        m_schedule.freq_type = 1;
    }
    // The job is made when it is not there yet; one that is keeps its steps
    // (starting the schedule makes it again when it was made for another
    // backup file). Failures do not keep the dialog open: the page shows
    // the state that resulted.
    m_job.Exists();
    CreateJob();
    SaveSchedule();
    CDialog::OnOK();
}

// ---- recurring schedule --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CJobScheduleDlg, CDialog)
    ON_BN_CLICKED(IDC_JS_DAILY, OnDaily)
    ON_BN_CLICKED(IDC_JS_WEEKLY, OnWeekly)
    ON_BN_CLICKED(IDC_JS_MONTHLY, OnMonthly)
    ON_BN_CLICKED(IDC_JS_BYDAY, OnByDay)
    ON_BN_CLICKED(IDC_JS_BYORDINAL, OnByOrdinal)
    ON_BN_CLICKED(IDC_JS_ONCEADAY, OnOnceADay)
    ON_BN_CLICKED(IDC_JS_INTERVAL, OnInterval)
    ON_BN_CLICKED(IDC_JS_HASEND, OnEnd)
    ON_BN_CLICKED(IDC_JS_NOEND, OnEnd)
END_MESSAGE_MAP()

CJobScheduleDlg::CJobScheduleDlg(CJobSchedule& schedule, CWnd* parent)
    : CDialog(IDD_JOBSCHEDULE, parent), m_schedule(schedule)
{
}

void CJobScheduleDlg::ShowKind(int freqType)
{
    // Monthly has two stored forms, 16 for a day of the month and 32 for an ordinal weekday; both
    // show the same group.
    bool monthly = freqType == 16 || freqType == 32;
    // The kind buttons are not in one id range: each is set.
    CheckDlgButton(IDC_JS_DAILY, freqType == 4);
    CheckDlgButton(IDC_JS_WEEKLY, freqType == 8);
    CheckDlgButton(IDC_JS_MONTHLY, monthly);
    SetDlgItemText(IDC_JS_GROUP, freqType == 4 ? "日単位の設定" : freqType == 8 ? "週単位の設定" : "月単位の設定");
    // Daily and weekly share this number box, and only the label after it changes between days and
    // weeks.
    Show(this, {IDC_JS_EVERY, IDC_JS_EVERYLABEL}, !monthly);
    SetDlgItemText(IDC_JS_EVERYLABEL, freqType == 4 ? "日ごと" : "週ごと");
    Show(this, {IDC_JS_MON, IDC_JS_TUE, IDC_JS_WED, IDC_JS_THU, IDC_JS_FRI, IDC_JS_SAT, IDC_JS_SUN}, freqType == 8);
    Show(this,
         {IDC_JS_BYDAY, IDC_JS_BYORDINAL, IDC_JS_MONTHS, IDC_JS_DAY, IDC_JS_RELMONTHS, IDC_JS_MONTHSLABEL, IDC_JS_RELLABEL,
          IDC_JS_DAYLABEL, IDC_JS_ORDINAL, IDC_JS_WEEKDAY},
         monthly);
}

// Sets both buttons itself, because OnInitDialog also calls it without a click. The fields of the
// other monthly form stay visible but disabled.
void CJobScheduleDlg::OnByDay()
{
    CheckDlgButton(IDC_JS_BYDAY, BST_CHECKED);
    CheckDlgButton(IDC_JS_BYORDINAL, BST_UNCHECKED);
    Enable(this, {IDC_JS_MONTHS, IDC_JS_DAY, IDC_JS_MONTHSLABEL, IDC_JS_DAYLABEL}, TRUE);
    Enable(this, {IDC_JS_RELMONTHS, IDC_JS_RELLABEL, IDC_JS_ORDINAL, IDC_JS_WEEKDAY}, FALSE);
}

void CJobScheduleDlg::OnByOrdinal()
{
    CheckDlgButton(IDC_JS_BYDAY, BST_UNCHECKED);
    CheckDlgButton(IDC_JS_BYORDINAL, BST_CHECKED);
    Enable(this, {IDC_JS_MONTHS, IDC_JS_DAY, IDC_JS_MONTHSLABEL, IDC_JS_DAYLABEL}, FALSE);
    Enable(this, {IDC_JS_RELMONTHS, IDC_JS_RELLABEL, IDC_JS_ORDINAL, IDC_JS_WEEKDAY}, TRUE);
}

void CJobScheduleDlg::ShowSubday(bool once)
{
    CheckDlgButton(IDC_JS_ONCEADAY, once);
    CheckDlgButton(IDC_JS_INTERVAL, !once);
    Enable(this, {IDC_JS_ONCETIME}, once);
    Enable(this, {IDC_JS_INTERVALN, IDC_JS_UNIT, IDC_JS_FROM, IDC_JS_TO, IDC_JS_FROMLABEL, IDC_JS_TOLABEL}, !once);
}

// Serves both end-date buttons by reading their state, so OnInitDialog must check one of them
// before calling it.
void CJobScheduleDlg::OnEnd() { Enable(this, {IDC_JS_END}, IsDlgButtonChecked(IDC_JS_HASEND) == BST_CHECKED); }

BOOL CJobScheduleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CComboBox* ordinal = (CComboBox*)GetDlgItem(IDC_JS_ORDINAL);
    CComboBox* weekday = (CComboBox*)GetDlgItem(IDC_JS_WEEKDAY);
    CComboBox* unit = (CComboBox*)GetDlgItem(IDC_JS_UNIT);
    // The row order is part of the stored format: OnOK turns the row into a value through
    // kOrdinals, and the weekday row plus 1 into freq_interval.
    for (const char* t : {"第１", "第２", "第３", "第４", "最終"}) ordinal->AddString(t);
    for (const char* t : {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"}) weekday->AddString(t);
    // Minutes are offered beside hours, so that an interval in minutes
    // shows its unit and can be chosen, not only kept.
    unit->AddString("時間");
    unit->AddString("分");
    ordinal->SetCurSel(0);
    weekday->SetCurSel(0);
    unit->SetCurSel(0);
    // Fields of the kinds not in use get a usable value too, as the user may switch kind before
    // pressing OK.
    for (UINT id : {IDC_JS_EVERY, IDC_JS_MONTHS, IDC_JS_RELMONTHS, IDC_JS_DAY, IDC_JS_INTERVALN}) SetDlgItemText(id, "1");
    SetClock(this, IDC_JS_ONCETIME, 0);
    SetClock(this, IDC_JS_FROM, 0);
    SetClock(this, IDC_JS_TO, 235959);

    const CJobSchedule& s = m_schedule;
    ShowKind(s.freq_type);
    if (s.freq_type == 4) {
        SetNumber(this, IDC_JS_EVERY, s.freq_interval);
    } else if (s.freq_type == 8) {
        SetNumber(this, IDC_JS_EVERY, s.freq_recurrence_factor);
        // For freq_interval 10, bits 1 and 3 are set, which checks Monday and Wednesday.
        for (int i = 0; i < 7; ++i) CheckDlgButton(kDayBoxes[i], (s.freq_interval & (1 << i)) != 0);
    }
    if (s.freq_type == 32) {
        SetNumber(this, IDC_JS_RELMONTHS, s.freq_recurrence_factor);
        // A value not in the table leaves the first row selected.
        for (int i = 0; i < 5; ++i)
            if (kOrdinals[i] == s.freq_relative_interval) ordinal->SetCurSel(i);
        // Stored weekdays run from 1 (Sunday) to 7, rows from 0 to 6; a value outside is clamped,
        // so 0 selects Sunday.
        weekday->SetCurSel(std::max(0, std::min(6, s.freq_interval - 1)));
        OnByOrdinal();
    } else {
        if (s.freq_type == 16) {
            SetNumber(this, IDC_JS_MONTHS, s.freq_recurrence_factor);
            SetNumber(this, IDC_JS_DAY, s.freq_interval);
        }
        // Runs for daily and weekly as well, so that one monthly form is already chosen if the
        // user switches to monthly.
        OnByDay();
    }
    if (s.freq_subday_type == 1) {
        SetClock(this, IDC_JS_ONCETIME, s.active_start_time);
        ShowSubday(true);
    } else {
        SetNumber(this, IDC_JS_INTERVALN, s.freq_subday_interval);
        unit->SetCurSel(s.freq_subday_type == 8 ? 0 : 1);
        SetClock(this, IDC_JS_FROM, s.active_start_time);
        SetClock(this, IDC_JS_TO, s.active_end_time);
        ShowSubday(false);
    }
    SetDate(this, IDC_JS_START, s.active_start_date);
    // 99991231 divided by 10000 is 9999 and means no end; 20251231 gives 2025 and shows an end
    // date.
    bool hasEnd = s.active_end_date / 10000 < 9999;
    if (hasEnd) SetDate(this, IDC_JS_END, s.active_end_date);
    CheckDlgButton(IDC_JS_HASEND, hasEnd);
    CheckDlgButton(IDC_JS_NOEND, !hasEnd);
    OnEnd();
    return TRUE;
}

void CJobScheduleDlg::OnOK()
{
    // Edits go to a copy that is assigned back at the end, so the early return below leaves the
    // caller's schedule untouched.
    CJobSchedule s = m_schedule;
    if (IsDlgButtonChecked(IDC_JS_DAILY) == BST_CHECKED) {
        s.freq_type = 4;
        s.freq_interval = std::max(1, Number(this, IDC_JS_EVERY));
    } else if (IsDlgButtonChecked(IDC_JS_WEEKLY) == BST_CHECKED) {
        int bits = 0;
        for (int i = 0; i < 7; ++i)
            if (IsDlgButtonChecked(kDayBoxes[i]) == BST_CHECKED) bits |= 1 << i;
        // A weekly schedule without a day would have nothing to run on, so the dialog stays open.
        if (bits == 0) {
            AfxMessageBox("予定の曜日を１つ以上選択してください。", MB_OK);
            return;
        }
        s.freq_type = 8;
        s.freq_recurrence_factor = std::max(1, Number(this, IDC_JS_EVERY));
        s.freq_interval = bits;
    } else if (IsDlgButtonChecked(IDC_JS_BYORDINAL) == BST_CHECKED) {
        s.freq_type = 32;
        s.freq_recurrence_factor = std::max(1, Number(this, IDC_JS_RELMONTHS));
        int o = ((CComboBox*)GetDlgItem(IDC_JS_ORDINAL))->GetCurSel();
        // GetCurSel gives -1 without a selection; the clamp keeps the index within the five
        // entries.
        s.freq_relative_interval = kOrdinals[std::max(0, std::min(4, o))];
        s.freq_interval = ((CComboBox*)GetDlgItem(IDC_JS_WEEKDAY))->GetCurSel() + 1;
    } else {
        s.freq_type = 16;
        s.freq_recurrence_factor = std::max(1, Number(this, IDC_JS_MONTHS));
        // Kept within 1 to 31: an empty field becomes 1, and 45 becomes 31.
        s.freq_interval = std::max(1, std::min(31, Number(this, IDC_JS_DAY)));
    }
    if (IsDlgButtonChecked(IDC_JS_ONCEADAY) == BST_CHECKED) {
        // The interval and the end time keep their earlier values, as this kind uses only the
        // start time.
        s.freq_subday_type = 1;
        s.active_start_time = GetClock(this, IDC_JS_ONCETIME);
    } else {
        s.freq_subday_interval = std::max(1, Number(this, IDC_JS_INTERVALN));
        s.active_start_time = GetClock(this, IDC_JS_FROM);
        s.active_end_time = GetClock(this, IDC_JS_TO);
        // The reverse of the selection in OnInitDialog: row 0, hours, is 8 and row 1, minutes, is
        // 4.
        s.freq_subday_type = ((CComboBox*)GetDlgItem(IDC_JS_UNIT))->GetCurSel() == 0 ? 8 : 4;
    }
    s.active_start_date = GetDate(this, IDC_JS_START);
    s.active_end_date = IsDlgButtonChecked(IDC_JS_NOEND) == BST_CHECKED ? 99991231 : GetDate(this, IDC_JS_END);
    m_schedule = s;
    CDialog::OnOK();
}
