// m_pca: the post-code lookup dialog. Opened by the address page with a post code, it asks
// the post-code service for the addresses of that code, lists them, and retrieves the one
// the user selects; it returns that address (or none when closed, or when the service
// failed or found nothing, in which case it never shows). Enter selects the current row,
// Esc closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "guests/pca_client.h"

namespace guests {

class m_pca : public nelvform {
    Q_OBJECT
public:
    explicit m_pca(const QString& term, QWidget* parent = nullptr);
    ~m_pca() override;

    // Runs the dialog over `over` for `term`; the chosen address, nullopt otherwise.
    static std::optional<pca_address> lookup(nelvform& over, const QString& term);
    // Code that drives the dialog once it is shown (tests, macros): it acts as the user.
    static std::function<void(m_pca&)>& driver();

    QString ckey, clang;
    std::optional<pca_address> oresultdetails;
    pca_client client;
    nelvgridbase* grid = nullptr;
    nelvcmdbutton* cmdsel = nullptr;
    nelvcmdbutton* cmdclose = nullptr;

    // The opening steps: postserv, the find; false when the dialog is not to open.
    bool open_find();
    int candidates() const;
    // Selects row `row` (0-based): retrieves its address and closes.
    void select(int row);
    void select_current();
    void close_dialog();
    bool done() const { return done_; }
    void setcontrolsenabled(bool on);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QString term_;
    bool done_ = false;
};

}  // namespace guests
