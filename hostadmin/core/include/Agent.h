// The server's job agent: jobs, their steps, schedules, runs, history and
// the job log live in an administration database of the server; the
// program HostAgent runs enabled jobs on their schedule and when started.
//
// A step keeps its command text for GetCommand but runs as a fixed kind
// with arguments, never as a text that is executed.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <string>
#include <vector>

#include "JobSchedule.h"
#include "ServerTools.h"

class Cdblink;

// The administration database: its name ("[server] admindb", else
// "nxhostagent"), created with its tables when missing. TRUE when usable.
HOSTADMIN_API CString AgentDatabaseName();
HOSTADMIN_API BOOL EnsureAgentDatabase(const ServerLogin& sa, CString* error = nullptr);

// Step actions: 1 quit with success, 2 quit with failure, 3 next step,
// 4 the step given.
class HOSTADMIN_API CJobStep {
public:
    virtual ~CJobStep() = default;
    // Adds the step to the job; 1 when stored.
    int Add(const ServerLogin& sa, int stepId);
    // The same on an open connection to the administration database.
    int Add(Cdblink& agentDb, int stepId);
    // The command text of a stored step, or empty.
    CString GetCommand(const ServerLogin& sa, int stepId);

    CString lastCommand;
    CString jobName;
    CString stepName;
    CString subsystem = "TSQL";
    CString command;
    CString kind;          // what the agent runs
    int successCode = 0;
    int onSuccessAction = 1;
    int onSuccessStep = 0;
    int onFailAction = 0;
    int onFailStep = 0;
};

// What a job works on. Paths are texts of the programs (code page 932);
// the agent turns them into the file system's names.
struct JobTarget {
    std::string database;        // the server database
    std::string dumpFile;        // the ".bak" file
    std::string dataFolder;      // the data folder ("picpath")
    std::string pictureBackup;   // the data backup folder ("picbkpath")
};

class HOSTADMIN_API CSqlJob {
public:
    CSqlJob(const ServerLogin& sa, const CString& name);
    virtual ~CSqlJob() = default;

    int CreateBackupJob(const JobTarget& target);
    int CreateRestoreJob(const JobTarget& target);
    int Exists();
    // 1 enabled, 0 disabled or missing.
    int IsEnabled();
    int SetEnabled(int on);
    // Switches the agent's service: 1 automatic start and started, 0
    // stopped and started on demand. The pages call it when they enable a
    // job or remove the backup schedule.
    static void SetAgentService(int on);
    int Delete();
    // Asks the agent to run the job now; 1 when asked. The run's number
    // is kept for WaitForEnd.
    int Start();
    // Waits for this object's last run to end: 1 when no step of that run
    // failed; 0 with the failed step's message otherwise.
    int WaitForEnd(CString* message = nullptr, int timeoutSeconds = 3600);

    // The job's schedule (one per job).
    int SaveSchedule(CJobSchedule& schedule);
    int LoadSchedule(CJobSchedule& schedule);
    int DeleteSchedule(CJobSchedule& schedule);

    CJobStep m_step;
    CString m_name;
    int m_created = 0;
    long m_run = 0;

    static const char* BackupJobName() { return "Server BackUp Job"; }
    static const char* RestoreJobName() { return "Server Restore Job"; }

private:
    int CreateJob(const JobTarget& target, bool restore);
    ServerLogin m_sa;
};

// The job log row of 'BackUp' or 'Restore': start, end, result, message.
struct JobLogRow {
    CString start, end, result, message;
};
// The newest backup set the agent finished (name and dump file, as the
// programs write them): one entry each, or none. FALSE when the agent's
// database cannot be reached.
HOSTADMIN_API BOOL LoadLastBackupSet(const ServerLogin& sa, CStringArray& names, CStringArray& devices);
HOSTADMIN_API BOOL ReadJobLog(const ServerLogin& sa, const char* job, JobLogRow& row);

// The agent's work: runs that were asked for and schedules that are due.
// A run left by an agent that died is closed as failed and its signals
// cleared. Returns the number of runs made. With a link, the pass asks on
// that connection of the administration database (opened when closed, and
// closed when it failed) instead of a new one of its own.
HOSTADMIN_API int AgentPass(const ServerLogin& sa, time_t now, Cdblink* link = nullptr);
// Closes runs that an agent which died left open; the first thing an
// agent does.
HOSTADMIN_API void AgentRecover(const ServerLogin& sa);
