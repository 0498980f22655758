/*
 * Holds the installed host in a file-local pointer, falling back to a recording default;
 * ScopedHost nests installations.
 */
#include "platform/Host.h"

namespace kestrin {

namespace {
RecordingHost g_defaultHost;
Host* g_host = nullptr;
}  // namespace

Host& CurrentHost() { return g_host ? *g_host : g_defaultHost; }

ScopedHost::ScopedHost(Host* host) : m_previous(g_host) { g_host = host; }
ScopedHost::~ScopedHost() { g_host = m_previous; }

}  // namespace kestrin
