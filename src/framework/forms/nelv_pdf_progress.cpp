#include "framework/forms/nelv_pdf_progress.h"

void nelv_pdf_progress::show(const QString& progress)
{
    if (!form_)
        return;
    if (firstcall) {
        formcaption = form_->windowTitle().trimmed();
        firstcall = false;
    }
    form_->setWindowTitle(formcaption + u' ' + progress);
}

void nelv_pdf_progress::updateprogress(int report, int page)
{
    show(QStringLiteral("%1 (Report # %2/%3)").arg(page).arg(report).arg(totalreports));
}

void nelv_pdf_progress::updateprogress(int report, int page, int percent)
{
    (void)page;
    show(QStringLiteral("%1% (Report # %2/%3)").arg(percent).arg(report).arg(totalreports));
}
