// kvhost: the headless host program. The session, its command line and its
// own commands live in host/app so that tests can run them in process.
#include "host/app/kvhost_app.h"

int main(int argc, char** argv) { return host::run_kvhost(argc, argv); }
