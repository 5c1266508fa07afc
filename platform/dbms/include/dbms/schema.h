// A counter of schema changes made through this process's statements
// (CREATE, DROP, ALTER), for caches of table facts such as primary keys.
#pragma once

namespace dbms {

unsigned SchemaGeneration();

}  // namespace dbms
