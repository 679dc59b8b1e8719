/*
 * Shows one logged field of a log entry in a modal dialog, with two radio buttons switching
 * between the original and the updated value. The constructor builds the controls and init fills
 * them, since fetching memo texts needs the session. show_value is the one place that writes the
 * text box, so both buttons and init go through it.
 */
#include "admin/viewfield.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>

#include "admin/va_parts.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"

using namespace engines::admin;

namespace admin {

viewfield::viewfield(int log, const QString& type, const QString& field, const QString& orig, const QString& updated, long long key,
                     QWidget* parent)
    : nelvform(QStringLiteral("viewfield"), parent), log_(log), type_(type), field_(field), orig_(orig), updated_(updated), key_(key)
{
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    using namespace forms;
    const auto radio = [](const char* name, const char* text, const char* tip, QRadioButton*& out) {
        // out is captured by reference because the button does not exist yet: the member is set
        // when the builder calls this lambda. The reference leads to a member of the dialog and so
        // stays valid after radio returns.
        return widget([=, &out](QWidget* p) -> QWidget* {
            out = new QRadioButton(QString::fromUtf8(text), p);
            out->setObjectName(QString::fromLatin1(name));
            out->setToolTip(QString::fromUtf8(tip));
            return out;
        });
    };
    form_builder build(*this, nullptr, QString());
    build.place(*this, stack({group(QStringLiteral("fieldvalue"),
                                    {column({text(QStringLiteral("field")).unbound().width(220).into(i_field)}),
                                     group(QStringLiteral("selected"), {radio("opgFields1", "&Original Value", "Display the pre-updated value", opgFields1),
                                                                        radio("opgFields2", "&Updated Value", "Display the updated value", opgFields2)}),
                                     fill(edtFieldValue = new QPlainTextEdit(this))}),
                              buttons({stretch(), make<nelvcmdbutton>(QStringLiteral("cmdOK")).into(cmdOK)})}));
    edtFieldValue->setObjectName(QStringLiteral("edtFieldValue"));
    edtFieldValue->setReadOnly(true);
    // Keeps the keyboard on the radio buttons and OK; the text box only displays.
    edtFieldValue->setFocusPolicy(Qt::NoFocus);
    i_field->setReadOnly(true);
    cmdOK->setDefault(true);
    // One connection covers both buttons: they exclude each other, so choosing either one toggles
    // the first.
    connect(opgFields1, &QRadioButton::toggled, this, [this] { show_value(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(420, 320);
    set_dialog_keys({.default_button = cmdOK});
}

void viewfield::init()
{
    nelvform::init();
    cmdOK->init_texts(nelv1);
    i_field->set_value(xbase::value(field_));
    // Neither button was checked before, so checking the second does not toggle the first and
    // show_value does not run. That is why init calls it explicitly below.
    opgFields2->setChecked(true);
    // The log line of a memo field holds just the word "Memo", so the real texts are read from the
    // memo table by log number and field name. If the engine or the memo row is missing, both
    // values become an error text instead of showing that placeholder.
    if (type_ == u"M") {
        const varnak* v = engine_of(log_);
        const auto m = v ? v->memo_of(session(), key_, field_) : std::nullopt;
        orig_ = m ? m->first : QStringLiteral("Error: Unable to locate original value");
        updated_ = m ? m->second : QStringLiteral("Error: Unable to locate updated value");
    }
    show_value();
    // Centres the dialog on the part of the screen that is free of task bars. On a free area of
    // 1920 by 1040 starting at 0,0, a dialog of 420 by 320 goes to 749,359. Without a screen it
    // stays where it is.
    if (const QScreen* sc = screen())
        move(sc->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    opgFields2->setFocus();
}

void viewfield::show_value()
{
    // as plain text: a logged value is data
    edtFieldValue->setPlainText(opgFields1->isChecked() ? orig_ : updated_);
}

}  // namespace admin
