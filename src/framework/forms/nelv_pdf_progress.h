// nelv_pdf_progress: shows a report export's progress in the caption of the form that runs
// it: "Export 45% (Report # 2/3)". The export engine calls updateprogress as it goes; every
// call builds on the caption the form had before the first one.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class nelv_pdf_progress {
public:
    explicit nelv_pdf_progress(QWidget& form) : form_(&form) {}

    void updateprogress(int report, int page);
    void updateprogress(int report, int page, int percent);

    QString formcaption;
    bool firstcall = true;
    int totalreports = 0;

private:
    void show(const QString& progress);
    QPointer<QWidget> form_;
};
