/*
 * Runs the float engine over one house inside a progress window, passing its percentages to the
 * bar and keeping the outcome for result().
 */
#include "allotments/m_float.h"

#include "framework/forms/messages.h"
#include "framework/forms/nelvprogressbar.h"
#include "framework/globals.h"
#include "framework/run_log.h"

namespace allotments {

m_float::m_float(const QString& org, const QString& firm, QWidget* parent)
    : forms::house_run(QStringLiteral("m_float"), org, firm, QStringLiteral("pbar"), parent)
{
}

void m_float::work()
{
    engines::allotments::allotment_float run(session(), &nelv1, framework::house_key(corg, cfirm), framework::g());
    result_ = run.run([this](int percent) { bar->update(percent); });
    // Set after a failed run too, so the bar stands full when the message below appears.
    bar->update(100);
    if (!result_.ok) {
        framework::run_log::write(QStringLiteral("m_float"), result_.message);
        forms::messages::tell(QStringLiteral("Nelv - Bitte melden / Please notify"), result_.message, forms::notice_icon::none, this);
    }
}

}  // namespace allotments
