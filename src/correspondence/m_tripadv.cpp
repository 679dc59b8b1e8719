/*
 * Builds a small modal dialog whose widgets start without text, fills them when init runs, and
 * hands the user's choice to a review_activation object that does the checking and writing. The
 * constructor only creates the fields and buttons and connects them, so the dialog is unusable
 * until init has created rows_ and set the German or English texts. Activating first asks rows_
 * for a refusal and writes only when there is none; declining writes at once, and postponing just
 * closes. A caller asks offered() after init to learn whether to show the dialog at all.
 */
#include "correspondence/m_tripadv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engines/correspondence/review_activation.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/m_errormsg.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/os/document_opener.h"
#include "platform/xbase/text_literal.h"

namespace correspondence {

namespace {

using xbase::s;

// Plain text format matters because the support phone and mail come from settings: Qt would
// otherwise guess the format and could render markup-like characters in them.
QLabel* text_label(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLineEdit* box(const QString& name, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    return b;
}

// With autoDefault off, a button that merely has the focus is not made the default by Qt, so Enter
// stays with the default button named in set_dialog_keys.
QPushButton* button(const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

m_tripadv::m_tripadv(QWidget* parent) : nelvform(s("m_tripadv"), parent)
{
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt deletes the dialog after an accepted close, so a pointer held by a caller must not be
    // used once one of the closing actions has run.
    setAttribute(Qt::WA_DeleteOnClose);
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    using namespace forms;
    const auto label = [](const char* name) {
        return widget([name](QWidget* p) -> QWidget* { return text_label(QString::fromLatin1(name), p); });
    };
    // The out reference is bound to a member of the form, which outlives the factory; the member
    // stays null until the builder runs the lambda.
    const auto input = [](const char* name, QLineEdit*& out) {
        return widget([name, &out](QWidget* p) -> QWidget* { return out = box(QString::fromLatin1(name), p); });
    };
    const auto push = [](const char* name, QPushButton*& out) {
        return widget([name, &out](QWidget* p) -> QWidget* { return out = button(QString::fromLatin1(name), p); });
    };
    // The builder has to run before the connects below, because it is what fills cmdactivate,
    // cmdlater, cmdno and cmdweb.
    form_builder(*this, nullptr, QString())
        .place(*this, stack({widget([this](QWidget* p) -> QWidget* {
                                 d_info = new QPlainTextEdit(p);
                                 d_info->setObjectName(s("d_info"));
                                 d_info->setReadOnly(true);
                                 d_info->setMaximumHeight(70);
                                 return d_info;
                             }),
                             label("l_locationid"), input("i_locationid", i_locationid), label("l_config"), label("l_support"),
                             label("l_agrfield"), input("i_agrfield", i_agrfield), label("l_regomit"), input("i_regomit", i_regomit),
                             buttons({push("cmdactivate", cmdactivate), push("cmdlater", cmdlater), push("cmdno", cmdno), stretch(),
                                      push("cmdweb", cmdweb)})}));
    connect(cmdactivate, &QPushButton::clicked, this, [this] { activate(); });
    connect(cmdlater, &QPushButton::clicked, this, [this] { later(); });
    connect(cmdno, &QPushButton::clicked, this, [this] { decline(); });
    connect(cmdweb, &QPushButton::clicked, this, [this] { read_more(); });
    set_designed_size(520, 380);
    // Escape takes the same path as the Later button, so leaving by keyboard records no choice.
    set_dialog_keys({.escape = [this] { later(); }, .default_button = cmdactivate});
}

m_tripadv::~m_tripadv() = default;

// Tests only for a leading capital D; any other language, an empty one included, gets the English
// texts.
bool m_tripadv::german() const { return framework::g().inst.g_language.startsWith(u'D'); }

QString m_tripadv::info_address() { return s("https://www.tripadvisor.com/ReviewExpress"); }

// Has to run before activate or decline, which use rows_ without a null check; offered() alone
// tolerates its absence and then answers false.
void m_tripadv::init()
{
    nelvform::init();
    rows_ = std::make_unique<engines::correspondence::review_activation>(session(), nelv1, form_house(), framework::g());
    const bool de = german();
    const QString tel = framework::general_settings::text(session(), s("supporttel")).trimmed();
    const QString mail = framework::general_settings::text(session(), s("supportmail")).trimmed();
    setWindowTitle(de ? s("TripAdvisor Review Express Aktivierung") : s("TripAdvisor Review Express Activation"));
    d_info->setPlainText((de ? QString::fromUtf8("M\u00f6chten Sie kostenfrei bei TripAdvisor Review Express mitmachen?")
                             : s("Would you like to opt-in to free TripAdvisor Review Express?")) +
                         s("\n\n") + info_address());
    // Labels are found by the object name given in the constructor, so a name changed in only one
    // of the two places leaves its label empty without any error.
    const auto set = [this](const char* name, const QString& text) {
        if (auto* l = findChild<QLabel*>(s(name)))
            l->setText(text);
    };
    set("l_locationid", (de ? QString::fromUtf8("Eindeutige Haus-ID f\u00fcr ") : s("Property unique ID for ")) + corg + u'/' + cfirm + u':');
    set("l_config", de ? s("Nelv Konfiguration") : s("Nelv Configuration"));
    set("l_support", de ? s("(Nelv anrufen ") + tel + s(" oder E-Mail an ") + mail + u')'
                        : s("(please call Nelv ") + tel + s(" or email ") + mail + u')');
    set("l_agrfield", de ? s("Zustimmung Feld Reservierung:") : s("Agreement Field Reservation:"));
    set("l_regomit", de ? s("Ohne Reservierungsarten (z.B. 20,21):") : s("Omit Reservation Types (e.g. 20,21):"));
    cmdactivate->setText(de ? s("Aktivieren") : s("Activate"));
    cmdlater->setText(de ? QString::fromUtf8("Sp\u00e4ter") : s("Later"));
    cmdno->setText(de ? QString::fromUtf8("Ich m\u00f6chte Review Express derzeit nicht nutzen") : s("I don't want to use Review Express"));
    cmdweb->setText(de ? s("Infos im Internet") : s("Read more on the web"));
    i_agrfield->setText(s("ruser07"));
    QString omit;
    // A stored list of omitted types is shown locked and still goes into the request as it stands.
    // Without one, 21 is proposed and can be edited, for example to 20,21.
    if (rows_->stored_omit(omit)) {
        i_regomit->setText(omit);
        i_regomit->setEnabled(false);
    } else {
        i_regomit->setText(s("21"));
    }
    set_focusobject(i_locationid);
}

bool m_tripadv::offered() { return rows_ && rows_->offered(); }

// Returns false and leaves the dialog open with its input when the request is refused; true means
// the rows were handed over and the dialog closed.
bool m_tripadv::activate()
{
    engines::correspondence::review_activation::request r{i_locationid->text(), i_agrfield->text(), i_regomit->text()};
    const QString why = rows_->refusal(r);
    if (!why.isEmpty()) {
        const bool de = german();
        const QString tel = framework::general_settings::text(session(), s("supporttel")).trimmed();
        const QString mail = framework::general_settings::text(session(), s("supportmail")).trimmed();
        // Only the code "locationid" has its own message. Whatever else refusal() answers is
        // reported as a wrong agreement field, so a new refusal code needs its own branch here.
        const QString text = why == u"locationid"
                                 ? (de ? s("Leere Haus ID, bitte Nelv anrufen ") + tel + s(" oder E-Mail an ") + mail
                                       : s("Empty property ID, please call ") + tel + s(" or email ") + mail)
                                 : (de ? s("Das Zustimmungsfeld muss ein Textfeld ruser01 bis ruser99 der Reservierung sein.")
                                       : s("The agreement field must be a text field ruser01 to ruser99 of the reservation."));
        m_errormsg::show_messages(text, true, s("m_tripadv"), this);
        return false;
    }
    m_errormsg::release_window();
    rows_->activate(r);
    close();
    return true;
}

void m_tripadv::later() { close(); }

// Does not look at the input fields, so a house can decline with the property ID left empty.
void m_tripadv::decline()
{
    rows_->decline();
    close();
}

void m_tripadv::read_more() { os::document_opener::current().open(info_address(), s("open")); }

}  // namespace correspondence
