// The handlers of the utility commands: settings switches and prompts,
// dialogs, help, the alias file and the diagnostic commands. Each takes no
// arguments and answers RTNORM whatever happened; what went wrong is told to
// the user by a message.
#pragma once

namespace kv {

int cmd_kvload();
int cmd_kvabout();
int cmd_kvcolor();
int cmd_kvcon();
int cmd_kvset();
int cmd_kvcen();
int cmd_kvguide();
int cmd_kvrescol();
int cmd_kvrestol();
int cmd_kvresvar();
int cmd_kvresall();
int cmd_kvasgeo0();
int cmd_kvasgeo1();
int cmd_kvasdim0();
int cmd_kvasdim1();
int cmd_kvuser0();
int cmd_kvuser1();
int cmd_kvasgeo();
int cmd_kvasdim();
int cmd_kvblock();
int cmd_kvpoly();
int cmd_kvuser();
int cmd_kvlen();
int cmd_kvlenlo();
int cmd_kvang();
int cmd_kvscale();
int cmd_kvdvars();
int cmd_kvvar();
int cmd_kvcom();
int cmd_kvhelp();
int cmd_kvcontent();
int cmd_kvfreqq();
int cmd_kvhowhelp();
int cmd_kvsearch();
int cmd_kvsupport();
int cmd_kvtips();
int cmd_kvtutor();
int cmd_kvver();
int cmd_kverror();
int cmd_kverrs();
int cmd_kvtest();
int cmd_kvtime();
int cmd_kvmem();

}  // namespace kv
