/*
 * Builds the dialog that copies a log's rows into an archive file and drives the log engine's
 * Archive call. The base class supplies the start values, the time check and the progress window.
 * init fills the boxes, locate fills the file name from a file dialog, and go checks the file
 * name, then the time, before it runs the work.
 */
#include "admin/archive.h"

#include <QFileDialog>

#include "admin/va_parts.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"

using namespace engines::admin;

namespace admin {

namespace {
QString s(const char* t) { return QString::fromLatin1(t); }
}  // namespace

archive::archive(int log, QWidget* parent) : log_dialog(s("archive"), log, parent)
{
    using namespace forms;
    form_builder build(*this, nullptr, QString());
    build.place(*this,
                stack({group(s("loginfo"), {column({text(s("logname")).unbound().width(320).into(i_logname)})}),
                       group(s("parameters"),
                             {column({text(s("archivedate")).unbound().width(170).into(i_archivedate),
                                      row(s("filename"), {text(s("filename")).unbound().width(260).into(i_filename),
                                                          make<nelvcmdbutton>(s("cmdLocate")).into(cmdLocate)}),
                                      check(s("confirm")).unbound().into(i_confirm), check(s("pack")).unbound().into(i_pack)})}),
                       buttons({stretch(), make<nelvcmdbutton>(s("cmdGo")).into(cmdGo), make<nelvcmdbutton>(s("cmdCancel")).into(cmdCancel)})}));
    i_logname->setReadOnly(true);
    // ready() accepts only a datetime value, so the box has to yield that kind and not plain text.
    i_archivedate->value_kind = xbase::kind::datetime;
    connect(cmdLocate, &QPushButton::clicked, this, [this] { locate(); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { go(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(480, 300);
}

void archive::init()
{
    nelvform::init();
    for (nelvcmdbutton* b : {cmdLocate, cmdGo, cmdCancel})
        b->init_texts(nelv1);
    i_confirm->setChecked(true);
    i_pack->setChecked(true);
    // Sets the log's location and first time through the base, so the default covers the log from
    // its beginning.
    show_start(*i_archivedate);
    i_archivedate->setFocus();
}

void archive::locate()
{
    QFileDialog d(this, s("Locate Archive File"), {}, s("Archive files (*.DBF *.dbf)"));
    d.setLabelText(QFileDialog::Accept, s("Select"));
    d.setLabelText(QFileDialog::FileName, s("Select Archive File"));
    // AnyFile lets the user name a file that does not exist yet, which a new archive needs.
    d.setFileMode(QFileDialog::AnyFile);
    // A cancelled dialog also writes to the box: an empty text replaces the earlier name, and go()
    // then asks for one.
    i_filename->set_value(xbase::value(d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().front() : QString()));
}

bool archive::go()
{
    // A value that is not text counts as empty, and so does a name made of spaces.
    const QString file = i_filename->value().is_text() ? i_filename->value().text().trimmed() : QString();
    if (file.isEmpty()) {
        forms::messages::tell(varnak::cMsgBoxTitle, s("You must specify a file name."), forms::notice_icon::critical, this, form_name());
        i_filename->setFocus();
        return false;
    }
    varnak* v = ready(*i_archivedate, s("You must specify a processing date/time."));
    if (!v)
        return false;
    const xbase::value when = i_archivedate->value();
    // The two boxes are passed inverted: with both ticked, as init leaves them, Archive gets false
    // and false. Capturing by reference works because run() calls the function before it returns.
    run(*v, [&] { v->Archive(session(), when, file, !i_confirm->isChecked(), !i_pack->isChecked()); });
    // True means that the work was run; an error of the log is dealt with inside run().
    return true;
}

}  // namespace admin
