// The program's entry point: starts the console and hands over to the run driver.
#include "app/run.hpp"

int main() { return purgolix::app::Run(); }
