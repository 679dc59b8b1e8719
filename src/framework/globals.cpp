/*
 * Holds the single globals object and finds its variables by name. The name table is expanded from
 * the same macro lists that declare the members, so a V entry added there appears in value_of()
 * and names() without a change here.
 */
#include "framework/globals.h"

#include <functional>

#include <QDir>

namespace framework {

namespace {

using getter = std::function<xbase::value(const globals&)>;

const QHash<QString, getter>& table()
{
// V(int, g_warning, 0) becomes the pair "g_warning" and a function reading v.inst.g_warning; M
// entries expand to nothing. Names in the lists must be lower case, because value_of() lowers the
// sought name before the lookup.
#define HQ_GLOBAL_ENTRY(part, name) {QStringLiteral(#name), [](const globals& v) { return xbase::value(v.part.name); }},
#define HQ_INST(type, name, init) HQ_GLOBAL_ENTRY(inst, name)
#define HQ_USER(type, name, init) HQ_GLOBAL_ENTRY(user, name)
#define HQ_RUN(type, name, init) HQ_GLOBAL_ENTRY(run, name)
#define HQ_NONE(type, name, init)
    static const QHash<QString, getter> t{
        HQ_INSTALLATION_VARIABLES(HQ_INST, HQ_NONE)
        HQ_SESSION_VARIABLES(HQ_USER, HQ_NONE)
        HQ_RUNTIME_VARIABLES(HQ_RUN, HQ_NONE)
    };
#undef HQ_GLOBAL_ENTRY
#undef HQ_INST
#undef HQ_USER
#undef HQ_RUN
#undef HQ_NONE
    return t;
}

}  // namespace

xbase::value globals::value_of(const QString& name) const
{
    const auto& t = table();
    auto it = t.constFind(name.toLower());
    return it == t.constEnd() ? xbase::value() : it.value()(*this);
}

const QStringList& globals::names()
{
    static const QStringList n = [] {
        QStringList l = table().keys();
        l.sort();
        return l;
    }();
    return n;
}

// Assigning {} to the result resets the same object, so references held to it stay valid.
globals& g()
{
    static globals instance;
    return instance;
}

int room_type_count(bool extra_types) { return extra_types ? 15 : 8; }

int room_type_count() { return room_type_count(g().inst.g_rtex); }

QString program_folder()
{
    const QString& dir = g().run.g_appdirectory;
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

}  // namespace framework
