// The start-up version update runs the data administration's programs (the shell knows
// only their interface).
#include "engines/admin/version_programs.h"
#include "platform/db/installation.h"
#include "shell/version_update.h"

namespace app {

namespace {

class admin_programs final : public shell::update_programs {
public:
    admin_programs(std::shared_ptr<db::installation> inst, const QString& folder) : p_(inst, folder, main_of(*inst)) {}
    void run(const shell::update_step& step) override { p_.run(step.program, step.package); }
    bool done(const QString& from, const shell::update_step& step) override { return p_.done(from, name(step)); }
    void mark_done(const QString& from, const shell::update_step& step) override { p_.mark_done(from, name(step)); }

private:
    // The main data set of a second one (BACK_FIX ...), whose welcome tour it takes.
    static std::shared_ptr<const db::installation> main_of(const db::installation& inst)
    {
        if (!inst.folder(QStringLiteral("hqfix")).endsWith(QLatin1String("/BACK_FIX")))
            return nullptr;
        return std::make_shared<db::installation>(inst.root(), inst.schema_ptr());
    }
    static QString name(const shell::update_step& s) { return s.package.isEmpty() ? s.program : s.program + u':' + s.package; }
    engines::admin::version_programs p_;
};

}  // namespace

void install_version_programs()
{
    shell::version_update::set_programs([](std::shared_ptr<db::installation> inst, const QString& folder) -> std::unique_ptr<shell::update_programs> {
        return std::make_unique<admin_programs>(std::move(inst), folder);
    });
}

}  // namespace app
