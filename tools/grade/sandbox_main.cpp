// supportlib-grade-sandbox: the supervisor of one run of the grader's, a
// program of its own so that each run starts without loading Qt.
#include "sandbox.h"

int main(int argc, char** argv) { return grade::sandboxMain(argc, argv); }
