#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Raises the calling thread and the session as the network program raises its own
 * (ThreadPriority), so that a bare client works at the level the program works at; says on stderr
 * what it got, under the name given. */
void bare_raise_priority(const char* who);

#ifdef __cplusplus
}
#endif
