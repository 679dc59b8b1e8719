// libFuzzer target of the cash program's export readers: the first byte picks the file kind,
// the rest is the file. Checks what must hold for any bytes: a record keeps its columns'
// widths, an amount stays within what a journal amount holds, a supplier number is 8
// characters, and nothing raises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engines/takeover/cash_files.h"

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool in_range(long long cents) { return std::llabs(cents) <= engines::takeover::cash::max_cents; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace engines::takeover::cash;
    if (size == 0)
        return 0;
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 7) {
    case 0:
        for (const money_count& m : read_money_counts(file).rows)
            check(m.desk.size() == 3 && in_range(m.cents));
        break;
    case 1:
        for (const article_count& a : read_article_counts(file).rows)
            check(a.desk.size() == 3 && a.article.size() == 3 && a.quantity >= 0 && a.quantity <= 99999);
        break;
    case 2:
        for (const deposit_line& d : read_deposits(file).rows)
            check(d.reg.size() == 10 && in_range(d.cents));
        break;
    case 3:
        for (const text_amount& t : read_transfers(file).rows)
            check(t.text.size() == 10 && in_range(t.cents));
        break;
    case 4:
        for (const text_amount& t : read_supplier_postings(file).rows)
            check(t.text.size() == 10 && t.suppli.size() == 8 && in_range(t.cents));
        break;
    case 5:
        for (const balance_line& b : read_balances(file).rows)
            check(b.account.size() <= 8 && in_range(b.cents));
        break;
    default:
        for (const supplier_line& s : read_suppliers(file).rows)
            check(s.suppli.size() == 8 && s.name1.size() == 30 && s.match1.size() <= 30 && s.nation1.size() == 3);
        break;
    }
    return 0;
}
