/*
 * Declares the ordinary run, whose exit status is always 0.
 */
#pragma once
namespace purgolix::app {
int Run();
}
