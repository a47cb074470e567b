#include "engine/app/App.h"

int main(int argc, char** argv) { return wf::RunApp(argc, argv); }
