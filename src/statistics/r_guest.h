// The guest report r_guest: saved definitions (what is selected, its ranges, its output),
// listed, added, edited, copied and deleted on the record button bar, and run with its three
// buttons: cmd1 runs a list window, letters or an export file, cmd2 prints or exports a
// layout, cmd3 previews it. The selection, pick-up statistics, files and marketing history
// are statistics:: engines; every error of a run ends in one box captioned "Change query".
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/list_form.h"
#include "platform/report/render_request.h"

namespace statistics {

class r_guestres;

class r_guest : public forms::list_form {
    Q_OBJECT
public:
    static r_guest* make();
    explicit r_guest(QWidget* parent = nullptr);
    ~r_guest() override;

    QString labels, exchange;
    long long recno = 0;
    QPointer<r_guestres> result;
    QString last_error;  // the text of the last "Change query" box
    QString package_folder;  // the parameter package whose definitions the form edits, if any
    static QString name_for_mode();

    // Runs the current definition into w_query; true when the count was confirmed.
    bool query();
    bool create_history();
    void cmd1_click();
    void cmd2_user(const QString& printer, const QString& export_flag);
    void cmd3_user();
    // The layout file of an output-type "05" definition; empty when none fits.
    QString layout_file() const;
    QString default_file_name() const;
    // Every control again, then what the definition's output and join types show.
    void refresh_form() override;
    // The file dialog of the layout pickers (label layouts or report layouts in `folder`);
    // the chosen file, empty when none was chosen.
    static std::function<QString(const QString& folder, bool label)> choose_layout;
    nelvcmdbutton* cmdlab = nullptr;  // picks a label layout
    nelvcmdbutton* cmdrep = nullptr;  // picks a report layout
    forms::house_code_picker* firm_from = nullptr;
    forms::house_code_picker* firm_to = nullptr;

private:
    void buttonrefresh();
    void show_for_definition();
    void pick_layout(bool label);
    void filldefault();
    void checkall();
    void run_guarded(const QString& method, const std::function<void()>& step);
    void export_file(const QString& type);
    // The layout of a confirmed query and the form as the layout's p_this (its caption); nullopt
    // when the count was not confirmed or no layout fits.
    struct queried_report {
        QString file;
        std::shared_ptr<report::exposed_object> self;
    };
    std::optional<queried_report> queried_layout();
    // The rendering of w_query by a layout, the form exposed as p_this.
    report::render_request query_rendering(const std::shared_ptr<report::exposed_object>& self);
    QString def_text(const char* field) const;
    void put(const QString& field, const xbase::value& v);  // the definition's field, its control refreshed
};

}  // namespace statistics
