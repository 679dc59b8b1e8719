// bench_db's cases on PostgreSQL (bench_db_pg.cpp); returns the program's exit code.
#pragma once

namespace bench_db {

int server_cases();

}  // namespace bench_db
