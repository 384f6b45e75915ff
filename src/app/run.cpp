#include "app/run.hpp"
namespace purgolix::app {
int Run() { return 0; }
}
