// The welcome tour: the pages of s_entrance in the current language, then a choice page on
// which a new installation picks a demonstration house and says whether the tour shows at
// the next start. Modal, without close box: it ends through one of the three choices.
// m_new, the what's-new window, shows one page of the same table under the same texts.
#pragma once

#include <memory>
#include <vector>

#include "framework/forms/forms_fwd.h"
#include "shell/shell_dialog.h"

class QStackedWidget;
class QTextBrowser;

namespace shell {

// The pages of a language in key order (header and text), read once.
struct entrance_page {
    QString page, header, text;
};
std::vector<entrance_page> entrance_pages(db::session& s, const QString& language);
// Page text shown as plain text with its web addresses made clickable.
QString entrance_html(const QString& text);

class m_entrance : public shell_dialog {
    Q_OBJECT
public:
    explicit m_entrance(std::shared_ptr<const db::installation> inst, QWidget* parent = nullptr);

    // False when the language has no page: the window is not shown.
    bool has_pages() const { return !pages_.empty(); }
    int current() const { return current_; }          // 0-based page
    bool on_choice_page() const;

    void cmdforth();
    void cmdback();
    // "2" and "3" take a demonstration house, " " keeps the house; stores the show-again flag
    // and closes. A demonstration house that this installation does not have is refused
    // with a notice, and the tour stays open.
    void exit(const QString& choice);

    void refresh_form() override;

private:
    bool house_exists(const QString& org, const QString& firm);
    void show_page();
    bool write_setting(const QString& key, const QString& value);  // false: no such row

    std::vector<entrance_page> pages_;
    int current_ = 0;
    QStackedWidget* frame_ = nullptr;
    nelvtextbox* text1_ = nullptr;
    QTextBrowser* edit1_ = nullptr;
    nelvcmdbutton* back_ = nullptr;
    nelvcmdbutton* forth_ = nullptr;
    nelvcheckbox* ask_ = nullptr;
};

class m_new : public nelvform {
    Q_OBJECT
public:
    explicit m_new(std::shared_ptr<const db::installation> inst, QWidget* parent = nullptr);
    bool has_page() const { return has_page_; }

private:
    bool has_page_ = false;
};

}  // namespace shell
