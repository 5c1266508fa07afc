#include "LaneGuards.h"

#include <string>
#include <vector>

#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace {

// The process registry: every connection of a program registers its
// process's secret, made at its start and known to nobody else, against
// its server session. The rows lie in a schema of their own that no login
// but its owner may use (the logins' table rights cover the public schema
// whole), so they are written and read only through the functions below.
const char* const kRegistry[] = {
    "CREATE SCHEMA IF NOT EXISTS lane_private",
    "REVOKE ALL ON SCHEMA lane_private FROM PUBLIC",
    "CREATE TABLE IF NOT EXISTS lane_private.process (pid integer PRIMARY KEY, started timestamptz NOT NULL, "
    "login name NOT NULL, secret bytea NOT NULL)",
    "REVOKE ALL ON lane_private.process FROM PUBLIC",
};

// The functions behind the guards. Each has a fixed search path; the guards
// themselves run with the writer's rights (current_user is whoever's rights
// the statement uses), and only the box question runs with the owner's, so
// that it does not depend on the writer's right to read boxes.
const char* const kFunctions[] = {
    // Writers the guards do not hold: the server's administrators (also
    // inside the registration functions, which run as the administrator
    // login) and the owner of the table.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_free(p_table oid) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $f$
    SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = current_user AND (rolsuper OR rolcreaterole))
        OR pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = p_table), 'MEMBER')
$f$)SQL",
    // The presence key of a session id, as the programs' sessions compute
    // it when they take their presence lock: the FNV-1a steps (64 bits,
    // from the programs' own starting value) over
    // "nx-session/<process>/<login time>", as a signed number.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_session_key(p_pid integer, p_time text) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    b bytea := convert_to('nx-session/' || p_pid::text || '/' || p_time, 'UTF8');
    h numeric := 1469598103934665603;
    low integer;
BEGIN
    FOR i IN 0 .. length(b) - 1 LOOP
        low := (h % 256)::integer;
        h := h - low + (low # get_byte(b, i));
        h := (h * 1099511628211) % 18446744073709551616;
    END LOOP;
    IF h >= 9223372036854775808 THEN h := h - 18446744073709551616; END IF;
    RETURN h::bigint;
END $f$)SQL",
    // The login of the live session a session id ("[process][login time]")
    // names, or NULL when no such session runs (ended, or not an id of the
    // programs). The caller's own session is known directly; any other by
    // the presence lock it holds while it runs.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_session_login(p_id text) RETURNS name
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    parts text[] := regexp_match(p_id, '^\[([0-9]{1,9})\]\[([^]]*)\]$');
    v_process integer;
    v_key bigint;
BEGIN
    IF parts IS NULL THEN RETURN NULL; END IF;
    v_process := parts[1]::integer;
    IF v_process = pg_backend_pid() AND EXISTS (
           SELECT 1 FROM pg_stat_activity WHERE pid = v_process
           AND left(to_char(backend_start, 'YYYY-MM-DD HH24:MI:SS.MS'), 30) = parts[2]) THEN
        RETURN session_user;
    END IF;
    v_key := public.lane_session_key(v_process, parts[2]);
    RETURN (SELECT a.usename FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid
            WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 AND l.pid = v_process
              AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())
              AND ((l.classid::bigint << 32) | l.objid::bigint) = v_key
            LIMIT 1);
END $f$)SQL",
    // A session registers its process: the server keeps the secret's hash
    // against the session (its process number and start), and forgets the
    // sessions that have ended. Only the session itself writes its row.
    // A session may name a start that is not its own: its row then matches
    // no question the guards ask.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_enrol(p_secret text, p_started timestamptz) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    IF p_secret IS NULL OR length(p_secret) < 32 OR p_started IS NULL THEN
        RAISE EXCEPTION 'a process registers with a secret of at least 32 characters' USING ERRCODE = '22023';
    END IF;
    DELETE FROM lane_private.process WHERE pid = pg_backend_pid()
        OR pid NOT IN (SELECT a.pid FROM pg_stat_activity a WHERE a.pid IS NOT NULL);
    INSERT INTO lane_private.process (pid, started, login, secret)
        VALUES (pg_backend_pid(), p_started, session_user, sha256(convert_to(p_secret, 'UTF8')));
END $f$)SQL",
    // What a program's connection calls: its own start is read with its own
    // rights (the session list shows a login its own sessions whole).
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_register(p_secret text) RETURNS void
LANGUAGE sql VOLATILE SET search_path = pg_catalog, pg_temp AS $f$
    SELECT public.lane_enrol(p_secret, (SELECT backend_start FROM pg_stat_activity WHERE pid = pg_backend_pid()))
$f$)SQL",
    // Whether the session p_pid (started at p_started) and the caller's own
    // (started at p_mine) registered the same secret under the caller's
    // login: two connections of one process.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_same_process(p_pid integer, p_started timestamptz,
                                                    p_mine timestamptz) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT EXISTS (SELECT 1 FROM lane_private.process h JOIN lane_private.process m
                   ON m.secret = h.secret AND m.login = h.login
                   WHERE h.pid = p_pid AND h.started = p_started
                     AND m.pid = pg_backend_pid() AND m.started = p_mine AND m.login = session_user)
$f$)SQL",
    // Whether a running session of the caller's login (an id as
    // lane_session_login takes it) is the caller's own program: the calling
    // session itself, or a session registered with the same process secret.
    // Everything else a client tells the server about itself (program name,
    // address, its client row) can be told alike by any other client of the
    // login, so it does not count. The starts are read with the caller's
    // rights, which show a login's own sessions whole.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_mine(p_id text) RETURNS boolean
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    parts text[] := regexp_match(p_id, '^\[([0-9]{1,9})\]\[([^]]*)\]$');
    v_process integer;
BEGIN
    IF parts IS NULL THEN RETURN false; END IF;
    v_process := parts[1]::integer;
    IF v_process = pg_backend_pid() THEN RETURN true; END IF;
    RETURN public.lane_same_process(v_process,
        (SELECT backend_start FROM pg_stat_activity WHERE pid = v_process),
        (SELECT backend_start FROM pg_stat_activity WHERE pid = pg_backend_pid()));
END $f$)SQL",
    // Whether a box is the trash box of a construction (the unsorted boxes'
    // trash needs no rights, as the programs treat it). Its body is read
    // when first called: a database may get its guards before its boxes.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_is_trash(p_box integer) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    RETURN EXISTS (SELECT 1 FROM public.cabinet WHERE cab_recno = p_box AND cab_parent = -1
                   AND con_recno IS DISTINCT FROM -1);
END $f$)SQL",
    // The operation log: a row names the login that writes it.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_log() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    IF NOT public.lane_free(TG_RELID) AND NEW.user_name IS DISTINCT FROM session_user::text THEN
        RAISE EXCEPTION 'an operation-log row must name the login that writes it (%)', session_user
            USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END $f$)SQL",
    // The client rows and queued messages.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_client() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    holder name;
    theirs boolean := false;
BEGIN
    IF public.lane_free(TG_RELID) THEN
        IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;
        RETURN NEW;
    END IF;
    IF TG_OP <> 'INSERT' THEN
        holder := public.lane_session_login(OLD.user_id);
        theirs := holder IS NOT NULL AND (holder <> session_user OR NOT public.lane_mine(OLD.user_id));
    END IF;
    IF TG_OP = 'DELETE' THEN
        IF theirs THEN
            RAISE EXCEPTION 'the row belongs to a running session of another program (login %)', holder
                USING ERRCODE = '42501';
        END IF;
        RETURN OLD;
    END IF;
    -- Another program's live row keeps its session, name, construction
    -- and box; its flags and message take the requests and answers of the
    -- edit right.
    IF theirs AND (NEW.user_id IS DISTINCT FROM OLD.user_id OR NEW.user_subno IS DISTINCT FROM OLD.user_subno
                   OR NEW.user_name IS DISTINCT FROM OLD.user_name OR NEW.con_recno IS DISTINCT FROM OLD.con_recno
                   OR NEW.cab_recno IS DISTINCT FROM OLD.cab_recno) THEN
        RAISE EXCEPTION 'the row belongs to a running session of another program (login %)', holder
            USING ERRCODE = '42501';
    END IF;
    -- A client row is written for a session of the writer's own program,
    -- under its login's name.
    IF COALESCE(NEW.user_subno, 0) = 0 AND (TG_OP = 'INSERT' OR NEW.user_id IS DISTINCT FROM OLD.user_id
            OR NEW.user_subno IS DISTINCT FROM OLD.user_subno OR NEW.user_name IS DISTINCT FROM OLD.user_name) THEN
        IF public.lane_session_login(NEW.user_id) IS DISTINCT FROM session_user OR NOT public.lane_mine(NEW.user_id) THEN
            RAISE EXCEPTION 'a client row names a running session of the program that writes it'
                USING ERRCODE = '42501';
        END IF;
        IF NEW.user_name IS NOT NULL AND NEW.user_name <> session_user::text
           AND left(NEW.user_name, char_length(session_user::text) + 1) <> session_user::text || '[' THEN
            RAISE EXCEPTION 'a client row carries the name of the login that writes it'
                USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN NEW;
END $f$)SQL",
    // What the programs call a held record, in their words: the photo
    // (or box, construction, ...) by the table's name.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_noun(p_table name) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $f$
    SELECT CASE lower(p_table) WHEN 'picture' THEN '写真' WHEN 'cabinet' THEN '写真箱' WHEN 'construction' THEN '工事'
        WHEN 'album' THEN 'アルバム' WHEN 'draft' THEN '参考図' WHEN 'draftcab' THEN '参考図箱' ELSE 'データ' END
$f$)SQL",
    // A held record: while its holder mark names a running session, that
    // session's program alone changes or deletes it, as the programs refuse
    // everyone else anything but reading it: other logins, and other
    // clients of the holder's own login (its other programs, psql). The columns
    // named as the trigger's arguments are shared by everyone who works on
    // the box or construction (the order of a box, the counters of who has
    // it open, the changed-since-backup mark) and stay writable. The mark
    // itself is taken only for the writer's own sessions.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_holder() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    holder name;
    noun text := public.lane_noun(TG_TABLE_NAME);
BEGIN
    IF public.lane_free(TG_RELID) THEN
        IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;
        RETURN NEW;
    END IF;
    IF COALESCE(OLD.db_connect, '') <> '' THEN
        holder := public.lane_session_login(OLD.db_connect);
        IF holder IS NOT NULL AND (holder <> session_user OR NOT public.lane_mine(OLD.db_connect)) THEN
            IF TG_OP = 'DELETE' THEN
                IF lower(TG_TABLE_NAME) = 'picture' THEN
                    RAISE EXCEPTION 'ユーザ『%』さんが写真編集中ため移動できません。', holder USING ERRCODE = '42501';
                END IF;
                RAISE EXCEPTION '選択の%はユーザ『%』さんが編集中のため削除できません。', noun, holder
                    USING ERRCODE = '42501';
            END IF;
            IF (to_jsonb(NEW) - TG_ARGV) IS DISTINCT FROM (to_jsonb(OLD) - TG_ARGV) THEN
                RAISE EXCEPTION '選択の%はユーザ『%』さんが編集中のため、参照以外の編集操作はできません。', noun, holder
                    USING ERRCODE = '42501';
            END IF;
        END IF;
    END IF;
    IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;
    IF NEW.db_connect IS DISTINCT FROM OLD.db_connect AND COALESCE(NEW.db_connect, '') <> ''
       AND (public.lane_session_login(NEW.db_connect) IS DISTINCT FROM session_user
            OR NOT public.lane_mine(NEW.db_connect)) THEN
        RAISE EXCEPTION 'a holder mark names a running session of the program that writes it'
            USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END $f$)SQL",
    // The sessions whose client rows show the box (p_box) or have the
    // construction open (p_box NULL), whatever the writer may read. Its
    // body is read when first called, as the trash question's.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_viewers(p_con integer, p_box integer) RETURNS SETOF text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    RETURN QUERY SELECT user_id::text FROM public.usertable WHERE COALESCE(user_subno, 0) = 0
        AND (CASE WHEN p_box IS NULL THEN con_recno = p_con ELSE cab_recno = p_box END);
END $f$)SQL",
    // The login of a running session of another program among them, or
    // NULL. A client row of a program that ended holds nothing.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_viewer(p_con integer, p_box integer) RETURNS name
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    id text;
    who name;
BEGIN
    FOR id IN SELECT public.lane_viewers(p_con, p_box) LOOP
        who := public.lane_session_login(id);
        IF who IS NOT NULL AND (who <> session_user OR NOT public.lane_mine(id)) THEN RETURN who; END IF;
    END LOOP;
    RETURN NULL;
END $f$)SQL",
    // A box another program shows, and a construction another program has
    // open, are not deleted under its eyes.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_open() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    who name;
BEGIN
    IF public.lane_free(TG_RELID) THEN RETURN OLD; END IF;
    IF lower(TG_TABLE_NAME) = 'cabinet' THEN
        who := public.lane_viewer(NULL, OLD.cab_recno);
        IF who IS NOT NULL THEN
            RAISE EXCEPTION '選択の写真箱は他のユーザがアクセス中のため削除できません。'
                USING ERRCODE = '42501', DETAIL = format('ユーザ『%s』さんが表示しています。', who);
        END IF;
    ELSE
        who := public.lane_viewer(OLD.con_recno, NULL);
        IF who IS NOT NULL THEN
            RAISE EXCEPTION '選択された工事は 『 % 』さんが使用中のため削除できません。', who USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN OLD;
END $f$)SQL",
    // Photos into a construction's trash box: the delete right.
    R"SQL(CREATE OR REPLACE FUNCTION public.lane_trash() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    IF NEW.cab_recno IS NOT DISTINCT FROM OLD.cab_recno OR public.lane_free(TG_RELID)
       OR NOT public.lane_is_trash(NEW.cab_recno) THEN
        RETURN NEW;
    END IF;
    IF NOT (has_table_privilege('public.picture', 'DELETE') AND has_table_privilege('public.cabinet', 'DELETE')
            AND has_table_privilege('public.construction', 'DELETE')) THEN
        RAISE EXCEPTION 'moving photos to the trash box needs the delete right' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END $f$)SQL",
};

// What a function of the guards may be called by: every login (they only
// answer questions or run as triggers).
const char* const kSignatures[] = {
    "public.lane_free(oid)",         "public.lane_session_key(integer, text)",
    "public.lane_session_login(text)", "public.lane_is_trash(integer)",
    "public.lane_noun(name)",        "public.lane_viewer(integer, integer)",
    "public.lane_viewers(integer, integer)", "public.lane_enrol(text, timestamptz)",
    "public.lane_register(text)",    "public.lane_same_process(integer, timestamptz, timestamptz)",
    "public.lane_mine(text)",
};

struct Guard {
    const char* table;     // only when the table exists
    const char* trigger;
    const char* events;
    const char* function;
};
const Guard kGuards[] = {
    {"logtable", "lane_log_guard", "INSERT OR UPDATE", "public.lane_log()"},
    {"usertable", "lane_client_guard", "INSERT OR UPDATE OR DELETE", "public.lane_client()"},
    {"picture", "lane_trash_guard", "UPDATE", "public.lane_trash()"},
    {"cabinet", "lane_open_guard", "DELETE", "public.lane_open()"},
    {"construction", "lane_open_guard", "DELETE", "public.lane_open()"},
};

// The columns of a held table that everyone working on the box or
// construction writes, as trigger arguments (names as the server keeps them).
std::string SharedColumns(const std::string& table)
{
    // A photo's album mark is set by the album program for every photo an
    // album holds, whoever has the photo open.
    if (table == "picture") return "'sys_flag', 'pic_sort', '写真整理フラグ'";
    if (table == "cabinet") return "'sys_flag', 'cab_sort', 'cab_user'";
    if (table == "construction") return "'sys_flag', 'con_user', 'con_access'";
    return "'sys_flag'";
}

}  // namespace

int InstallLaneGuards(CDatabase* db, CString* why)
{
    if (!db || !db->IsOpen()) return 0;
    if (db->GetDialect().GetEngine() != dbms::Engine::PostgreSQL) return 1;
    SQLHDBC dbc = db->m_hdbc;
    try {
        dbms::Stmt st(dbc);
        st.Exec("BEGIN");
        for (const char* r : kRegistry) st.Exec(r);
        for (const char* f : kFunctions) st.Exec(f);
        for (const char* s : kSignatures) st.Exec(std::string("GRANT EXECUTE ON FUNCTION ") + s + " TO PUBLIC");
        auto exists = [&](const std::string& table) {
            return !dbms::QueryValue(dbc, "SELECT to_regclass(?)", {"public." + table}).value_or("").empty();
        };
        // The owner's own right to make triggers may have gone with a grant
        // that set the table's rights for a login that is also the owner.
        auto attach = [&](const std::string& table, const char* trigger, const char* events, const char* function) {
            st.Exec("GRANT TRIGGER ON public." + table + " TO CURRENT_USER");
            st.Exec(std::string("DROP TRIGGER IF EXISTS ") + trigger + " ON public." + table);
            st.Exec(std::string("CREATE TRIGGER ") + trigger + " BEFORE " + events + " ON public." + table +
                    " FOR EACH ROW EXECUTE FUNCTION " + function);
        };
        // The box and construction guards read the client rows; the trash
        // guard reads the boxes.
        for (const Guard& g : kGuards) {
            const std::string t = g.table;
            const char* needs = t == "picture" ? "cabinet" : t == "cabinet" || t == "construction" ? "usertable" : nullptr;
            if (exists(t) && (!needs || exists(needs))) attach(t, g.trigger, g.events, g.function);
        }
        // Every table with a holder mark.
        std::vector<std::string> held;
        {
            dbms::Stmt q(dbc);
            q.Query("SELECT table_name FROM information_schema.columns WHERE table_schema = 'public' AND "
                    "column_name = 'db_connect' ORDER BY table_name");
            while (q.Fetch()) held.push_back(q.Text(1));
        }
        for (const std::string& table : held)
            attach(dbms::Dialect::QuoteExact(table), "lane_holder_guard", "UPDATE OR DELETE",
                   (std::string("public.lane_holder(") + SharedColumns(table) + ")").c_str());
        st.Exec("COMMIT");
    } catch (const dbms::Error& e) {
        if (why) *why = e.what();
        dbms::Stmt(dbc).TryExec("ROLLBACK");
        return 0;
    }
    return 1;
}
