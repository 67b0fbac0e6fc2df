#pragma once

// A server that has not let a new session in within this many seconds is out of reach for that
// try: the start says so and offers to try again, and a session lost meanwhile is tried again by a
// later work. The same for every office: a longer bound would hold the window longer at each try
// while the server is out of reach.
inline constexpr int kConnectBoundSeconds = 5;
