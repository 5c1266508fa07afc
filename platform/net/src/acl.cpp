// Folder rights as POSIX access lists (libacl). A right given to an account
// or group is written into the access list of the folder and of everything
// below it, and into the default list of every folder, so that files and
// folders created later inherit it.
#include "net/net.h"
#include "paths.h"

#include <acl/libacl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace net {

namespace {

int CodeOf(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return 3;   // ERROR_PATH_NOT_FOUND
    case EPERM:
    case EACCES:
    case EROFS: return kAccessDenied;
    case ENOTSUP: return kNotSupported;
    default: return 31;   // ERROR_GEN_FAILURE
    }
}

struct Grant {
    acl_tag_t tag;
    id_t id;
    int rights;
    int firstError;
};
thread_local Grant* s_grant = nullptr;   // the grant that the tree walk applies

// Sets (adds or replaces) the entry of the grant's account in a list and
// recomputes the list's mask.
bool SetEntry(acl_t* acl, const Grant& g, int rights)
{
    acl_entry_t entry;
    bool found = false;
    for (int id = ACL_FIRST_ENTRY; acl_get_entry(*acl, id, &entry) == 1; id = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_get_tag_type(entry, &tag);
        if (tag != g.tag) continue;
        id_t* q = static_cast<id_t*>(acl_get_qualifier(entry));
        found = q && *q == g.id;
        acl_free(q);
        if (found) break;
    }
    if (!found) {
        if (acl_create_entry(acl, &entry) != 0) return false;
        acl_set_tag_type(entry, g.tag);
        acl_set_qualifier(entry, &g.id);
    }
    acl_permset_t perms;
    acl_get_permset(entry, &perms);
    acl_clear_perms(perms);
    if (rights & 4) acl_add_perm(perms, ACL_READ);
    if (rights & 2) acl_add_perm(perms, ACL_WRITE);
    if (rights & 1) acl_add_perm(perms, ACL_EXECUTE);
    acl_set_permset(entry, perms);
    return acl_calc_mask(acl) == 0;
}

int Apply(const char* path, const struct stat& st, const Grant& g)
{
    const bool dir = S_ISDIR(st.st_mode);
    int rights = g.rights;
    if (!dir && !(st.st_mode & S_IXUSR)) rights &= ~1;
    acl_t acl = acl_get_file(path, ACL_TYPE_ACCESS);
    if (!acl) return CodeOf(errno);
    int rc = 0;
    if (!SetEntry(&acl, g, rights) || acl_set_file(path, ACL_TYPE_ACCESS, acl) != 0)
        rc = CodeOf(errno);
    else if (dir && acl_set_file(path, ACL_TYPE_DEFAULT, acl) != 0)
        rc = CodeOf(errno);
    acl_free(acl);
    return rc;
}

int Visit(const char* path, const struct stat* st, int type, struct FTW*)
{
    // Links are not followed; only folders and plain files carry rights.
    if (type == FTW_SL || !(S_ISDIR(st->st_mode) || S_ISREG(st->st_mode))) return 0;
    int rc = type == FTW_DNR || type == FTW_NS ? kAccessDenied : Apply(path, *st, *s_grant);
    if (rc && !s_grant->firstError) s_grant->firstError = rc;
    return 0;
}

}  // namespace

bool SupportsAcl(const std::string& path)
{
    // The volume of a path that does not exist yet is that of the nearest
    // folder above it that does.
    std::string p = PosixPath(path);
    for (;;) {
        acl_t acl = acl_get_file(p.c_str(), ACL_TYPE_ACCESS);
        if (acl) {
            acl_free(acl);
            return true;
        }
        if ((errno != ENOENT && errno != ENOTDIR) || p == "/" || p == ".") return false;
        size_t slash = p.rfind('/');
        p = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    }
}

int GrantFolderAccess(const std::string& folder, const std::string& account, int rights)
{
    rights &= 7;
    if (folder.empty() || account.empty() || rights == 0) return kInvalidParameter;
    Grant g{ACL_GROUP, 0, rights, 0};
    char buf[8192];
    struct group gr, *gp = nullptr;
    struct passwd pw, *pp = nullptr;
    if (getgrnam_r(account.c_str(), &gr, buf, sizeof buf, &gp) == 0 && gp) {
        g.id = gp->gr_gid;
    } else if (getpwnam_r(account.c_str(), &pw, buf, sizeof buf, &pp) == 0 && pp) {
        g.tag = ACL_USER;
        g.id = pp->pw_uid;
    } else {
        return kNoneMapped;
    }
    std::string root = PosixPath(folder);
    struct stat st;
    if (lstat(root.c_str(), &st) != 0) return CodeOf(errno);
    if (int rc = Apply(root.c_str(), st, g)) return rc;
    if (!S_ISDIR(st.st_mode)) return 0;
    s_grant = &g;
    nftw(root.c_str(), Visit, 16, FTW_PHYS | FTW_MOUNT);
    s_grant = nullptr;
    return g.firstError;
}

}  // namespace net
