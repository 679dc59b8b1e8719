// The start-up version update runs the data administration's programs (the shell knows
// only their interface).
#include "admin/version_programs.h"
#include "shell/version_update.h"

namespace app {

namespace {

class admin_programs final : public shell::update_programs {
public:
    admin_programs(std::shared_ptr<db::installation> inst, const QString& folder) : p_(std::move(inst), folder) {}
    void run(const shell::update_step& step) override { p_.run(step.program, step.package); }
    bool done(const QString& from, const shell::update_step& step) override { return p_.done(from, name(step)); }
    void mark_done(const QString& from, const shell::update_step& step) override { p_.mark_done(from, name(step)); }

private:
    static QString name(const shell::update_step& s) { return s.package.isEmpty() ? s.program : s.program + u':' + s.package; }
    admin::version_programs p_;
};

}  // namespace

void install_version_programs()
{
    shell::version_update::set_programs([](std::shared_ptr<db::installation> inst, const QString& folder) -> std::unique_ptr<shell::update_programs> {
        return std::make_unique<admin_programs>(std::move(inst), folder);
    });
}

}  // namespace app
