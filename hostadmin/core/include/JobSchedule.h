// The schedule of the backup job: the agent's schedule parameters, their
// Japanese text, and the next run they give.
#pragma once
#include <afx.h>

#include <ctime>

#include "ServerTools.h"

class HOSTADMIN_API CJobSchedule {
public:
    CJobSchedule() { SetDefaults(); }
    virtual ~CJobSchedule() = default;

    // Weekly on Sunday, every week, once at midnight, no end date.
    void SetDefaults();
    // The schedule's text, as the backup page shows it.
    CString GetText();

    // The first run strictly after the moment after (local time), or 0
    // when the schedule has none left. today: the date that
    // active_start_date 0 stands for (yyyymmdd).
    time_t NextRun(time_t after, int today) const;

    int exists = 0;
    int freq_type;
    int freq_interval;
    int freq_subday_type;
    int freq_subday_interval;
    int freq_relative_interval;
    int freq_recurrence_factor;
    int active_start_date;
    int active_end_date;
    int active_start_time;
    int active_end_time;
    CString text;
};

// "午前 12:00:00" for hhmmss 0, "午後 01:05:00" for 130500.
HOSTADMIN_API CString ScheduleTimeText(int hhmmss);
