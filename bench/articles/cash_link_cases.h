// The cases (b)-(d) of bench_articles (cash_link_cases.cpp): the walk-in import and the
// article and price import against the simulator library. `only` names one case ("b", "c",
// "d"), empty for all three; the 1,000 walk-ins run `walkin_rounds` rounds.
#pragma once

#include <QString>

void cash_link_cases(const QString& only, int walkin_rounds);
