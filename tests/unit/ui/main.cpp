/*
 * Hands the command line to RunWindowTests, which runs the window tests.
 */
#include "support/qt_test_support.h"

int main(int argc, char** argv) { return k27305::testing::RunWindowTests(argc, argv); }
