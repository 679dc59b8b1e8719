// The main window of hqdesk: the forms open inside its MDI area; the caption is "Nelv"
// followed by the "FC" text row of "screen" (the portal edition "ZORVI"); the menu bar and
// the toolbar belong to the signed-on user. It holds the configuration access `nelv1` over
// the program's data session. It cannot be closed while nobody is signed on; once it may
// be closed, closing it asks the shut-down hook.
#pragma once

#include <functional>
#include <memory>

#include <QMainWindow>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

class QMdiArea;
class QMenu;
class QPlainTextEdit;

namespace shell {

class main_menu;
class main_toolbar;

class main_window : public QMainWindow {
    Q_OBJECT

public:
    explicit main_window(db::session& s, QWidget* parent = nullptr);
    ~main_window() override;

    db::session& session() { return s_; }
    nelv& config() { return *nelv1_; }
    QMdiArea& area() { return *area_; }

    // The installation settings the window shows (the status bar).
    void apply_settings();
    // startupmain: the caption from the text table, in the installation language.
    void set_caption_from_texts();
    static QString caption_for(nelv& config, bool zorvi);
    // Argument 5: the macro appearance (closable, minimised, "Nelv Macro").
    void set_macro_appearance();
    void set_closable(bool on) { closable_ = on; }
    bool closable() const { return closable_; }
    // The fiscal-device outage notice (d_tse), for the whole run.
    void show_outage_notice();
    // The installation notice (x_info) from info.txt in `folder`; true when it was filled.
    bool fill_info(const QString& folder);
    void clear_info();
    QPlainTextEdit* info_box() const { return info_; }

    // Forms in the MDI area.
    void add_form(QWidget* form);
    bool is_open(const QString& form_name) const;

    main_menu* menu() const { return menu_.get(); }
    // The window takes the menu; its Window pad lists the open forms below its own entries
    // each time it opens (the active one checked, choosing one shows and activates it).
    void set_menu(std::unique_ptr<main_menu> m);
    void list_windows(QMenu& menu);
    main_toolbar* toolbar() const { return toolbar_; }
    void set_toolbar(main_toolbar* t);  // the window takes it; nullptr removes the current one

    std::function<void()> on_close_request;  // OnShutdown

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    db::session& s_;
    std::unique_ptr<nelv> nelv1_;
    QMdiArea* area_;
    QPlainTextEdit* info_ = nullptr;
    QWidget* tse_ = nullptr;
    std::unique_ptr<main_menu> menu_;
    main_toolbar* toolbar_ = nullptr;
    bool closable_ = false;
};

}  // namespace shell
