// The entity and selection-set functions of the host's LISP: entmod,
// entmake, entdel, entupd, handent and the ss* family. Each is a thin layer
// over the host API a module calls, so both see the same rules.
#include "host/lisp/lisp.h"
#include "host/lisp/lisp_internal.h"

#include "ads_entities.h"
#include "ads_select.h"
#include "host/api/entities.h"
#include "host/db/database.h"
#include "host/select/selection_filter.h"

#include <string>

namespace host {
namespace {

using Args = std::vector<LispPtr>;

struct Rb {
    resbuf* list = nullptr;
    ~Rb() { ads_relrb(list); }
    Rb() = default;
    Rb(const Rb&) = delete;
    Rb& operator=(const Rb&) = delete;
};

// A group list as result buffers; a group that does not fit its code is a
// wrong argument.
resbuf* groups(const LispPtr& list) {
    std::string error;
    resbuf* rb = lisp_group_resbuf(list, &error);
    if (rb == nullptr) throw LispError{error};
    return rb;
}

void set_arg(const LispPtr& v, ads_name out) {
    if (v->kind != LispKind::Pickset) lisp_bad_type("lselsetp", v);
    out[0] = v->name[0];
    out[1] = v->name[1];
}

LispPtr name_or_nil(int status, const ads_name n, bool pickset = false) {
    return status == RTNORM ? lisp_ename(n, pickset) : lisp_nil();
}

// A filter list is a list of groups: its first item is itself a list,
// which tells it from a point.
bool is_filter(const LispPtr& v) { return v->kind == LispKind::Cons && v->car->kind == LispKind::Cons; }

// (ssget [mode] [point [point]] [filter]).
LispPtr ssget(const Args& a) {
    std::size_t k = 0;
    std::string mode;
    bool has_mode = false;
    if (k < a.size() && a[k]->kind == LispKind::String) {
        mode = a[k++]->text;
        has_mode = true;
    }
    ads_point pts[2];
    int npts = 0;
    while (k < a.size() && npts < 2 && !is_filter(a[k]) && a[k]->kind != LispKind::Nil) {
        if (!lisp_point(a[k], pts[npts])) lisp_bad_type("point", a[k]);
        ++npts;
        ++k;
    }
    Rb filter;
    if (k < a.size() && a[k]->kind == LispKind::Nil) ++k;  // no filter
    if (k < a.size()) filter.list = groups(a[k++]);
    if (k < a.size()) throw LispError{"too many arguments"};
    std::string why;
    if (!filter_valid(filter.list, &why)) throw LispError{"bad SSGET list value: " + why};
    ads_name ss;
    int status = ads_ssget(has_mode ? mode.c_str() : nullptr, npts > 0 ? pts[0] : nullptr, npts > 1 ? pts[1] : nullptr,
                           filter.list, ss);
    return status == RTNORM ? lisp_owned_pickset(ss) : lisp_nil();
}

}  // namespace

void lisp_register_entity_builtins() {
    auto reg = [](const char* name, LispBuiltin fn) { lisp_register_builtin(name, std::move(fn)); };
    reg("ENTMOD", [](const Args& a) {
        lisp_arity(a, 1, 1);
        Rb list;
        list.list = groups(a[0]);
        return ads_entmod(list.list) == RTNORM ? a[0] : lisp_nil();
    });
    reg("ENTMAKE", [](const Args& a) {
        lisp_arity(a, 0, 1);
        if (a.empty()) return lisp_nil();
        Rb list;
        list.list = groups(a[0]);
        int status = ads_entmake(list.list);
        // The end of an anonymous block answers the name it was given.
        if (status == RTKWORD) return lisp_string(last_anonymous_block_name());
        return status == RTNORM ? a[0] : lisp_nil();
    });
    reg("ENTDEL", [](const Args& a) {
        lisp_arity(a, 1, 1);
        ads_name n;
        lisp_ename_arg(a[0], n);
        return ads_entdel(n) == RTNORM ? a[0] : lisp_nil();
    });
    reg("ENTUPD", [](const Args& a) {
        lisp_arity(a, 1, 1);
        ads_name n;
        lisp_ename_arg(a[0], n);
        return ads_entupd(n) == RTNORM ? a[0] : lisp_nil();
    });
    reg("HANDENT", [](const Args& a) {
        lisp_arity(a, 1, 1);
        ads_name n;
        return name_or_nil(ads_handent(lisp_str(a[0]).c_str(), n), n);
    });
    reg("SSGET", ssget);
    reg("SSLENGTH", [](const Args& a) {
        lisp_arity(a, 1, 1);
        ads_name ss;
        set_arg(a[0], ss);
        std::int32_t n = 0;
        if (ads_sslength(ss, &n) != RTNORM) return lisp_nil();
        return lisp_int(n);
    });
    reg("SSNAME", [](const Args& a) {
        lisp_arity(a, 2, 2);
        ads_name ss, n;
        set_arg(a[0], ss);
        long i = lisp_fixnum(a[1]);
        if (i < 0 || i > INT32_MAX) return lisp_nil();
        return name_or_nil(ads_ssname(ss, static_cast<std::int32_t>(i), n), n);
    });
    reg("SSADD", [](const Args& a) {
        lisp_arity(a, 0, 2);
        ads_name e = {0, 0}, ss = {0, 0}, result;
        if (!a.empty()) lisp_ename_arg(a[0], e);
        if (a.size() == 2) set_arg(a[1], ss);
        return name_or_nil(ads_ssadd(e, ss, result), result, true);
    });
    reg("SSDEL", [](const Args& a) {
        lisp_arity(a, 2, 2);
        ads_name e, ss;
        lisp_ename_arg(a[0], e);
        set_arg(a[1], ss);
        return ads_ssdel(e, ss) == RTNORM ? a[1] : lisp_nil();
    });
    reg("SSMEMB", [](const Args& a) {
        lisp_arity(a, 2, 2);
        ads_name e, ss;
        lisp_ename_arg(a[0], e);
        set_arg(a[1], ss);
        return ads_ssmemb(e, ss) == RTNORM ? a[0] : lisp_nil();
    });
}

}  // namespace host
