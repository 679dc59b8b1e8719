#include "platform/report/nelv_pdf_progress.h"

#include <QCoreApplication>

namespace report {

void nelv_pdf_progress::update(int page, int layout, int layouts)
{
    text_ = QStringLiteral("%1 %2 (Report # %3/%4)").arg(caption_).arg(page).arg(layout).arg(layouts);
    if (show_)
        show_(text_);
    // Keeps the window painted and lets Escape through to the stop flag between pages.
    QCoreApplication::processEvents();
}

}  // namespace report
