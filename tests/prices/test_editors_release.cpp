// The price, rule, channel-connection and code-list editors, when they open, release the
// reservation forms kept hidden for the menus that are not being edited; a form being edited
// and a form on screen stay. On the files and on the server.
#include <QtTest>

#include <functional>

#include "../shell/stand_in_reser.h"
#include "desk_api/reser_pool.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "prices/code_editors.h"
#include "prices/s_internet.h"
#include "prices/s_pmeta.h"
#include "prices/s_price.h"

using desk_api::reser_pool;
using fixture::stand_in_reser;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

}  // namespace

class test_editors_release : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::house_fixture> h;
    // One pool object outlives the test functions, so whatever a test leaves in it would reach the
    // next one; cleanup() empties it.
    reser_pool& pool = reser_pool::as_reser();
    forms::messages::responder before;

private slots:
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("90");
        h = std::make_unique<fixtures::house_fixture>();
        h->house();
        nelvform::set_installation(h->installation());
        framework::g().user.g_userorg = h->org();
        framework::g().user.g_userfirm = h->firm();
        stand_in_reser::enlist();
        pool.import_pos = nullptr;
        // Answers each question with 1 at once, so an editor that asks something on opening cannot
        // hold up the test. The former responder is kept for cleanup() to put back.
        before = forms::messages::set_responder([](const forms::question&) { return 1; });
    }
    void cleanup()
    {
        forms::messages::set_responder(before);
        // The pooled forms go first, while the installation is still set and the house still
        // exists; the house goes last because the installation pointer was taken from it.
        pool.clear();
        forms::form_registry::remove(s("s_reser"));
        nelvform::set_installation(nullptr);
        h.reset();
    }

    void each_editor_releases_the_idle_hidden_forms()
    {
        // Functions rather than finished forms, since each editor has to be constructed after the
        // pool has been filled for its own round.
        const struct editor {
            const char* name;
            std::function<std::unique_ptr<nelvform>()> make;
        } editors[] = {
            {"s_price", [] { return std::make_unique<prices::s_price>(); }},
            {"s_pmeta", [] { return std::make_unique<prices::s_pmeta>(); }},
            {"s_internet", [] { return std::make_unique<prices::s_internet>(); }},
            {"c_code_b92", [] { return std::make_unique<prices::c_code_b92>(); }},
            {"c_code_b93", [] { return std::make_unique<prices::c_code_b93>(); }},
            {"c_code_b94", [] { return std::make_unique<prices::c_code_b94>(); }},
        };
        for (const editor& e : editors) {
            // Without this, the forms left in slots 1 and 3 by the previous editor would shift the
            // slot numbers expected below.
            pool.clear();
            // slot 1 hidden and editing, slot 2 hidden and idle, slot 3 on screen
            QCOMPARE(pool.use_reser_hide(h->org(), h->firm()), 1);
            dynamic_cast<stand_in_reser*>(pool.at(1))->editing = true;
            QCOMPARE(pool.use_reser_hide(h->org(), h->firm()), 2);
            pool.start_reser();
            QVERIFY(pool.at(3) && reser_pool::is_shown(pool.at(3)));
            std::unique_ptr<nelvform> f = e.make();
            QVERIFY2(pool.at(2), e.name);  // made, not yet started
            // Slot 2 was still filled just before this call, so its release is tied to start() and
            // not to the constructor.
            f->start();
            QVERIFY2(pool.at(1), e.name);
            // Only the idle form's slot empties; the forms in slots 1 and 3 keep their numbers.
            QVERIFY2(!pool.at(2), e.name);
            QVERIFY2(pool.at(3), e.name);
        }
    }
};

QTEST_MAIN(test_editors_release)
#include "test_editors_release.moc"
