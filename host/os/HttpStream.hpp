// The HTTP read stream: a real GET through libcurl, scheduled on the run loop
// (RunLoop.hpp), with the client callback for opened, bytes available, error
// and end. Only http and https, at most 5 redirects, no proxy. Peers are
// limited to loopback addresses, checked before a request goes out and again
// for every connection (redirects included), unless LANTOVA_HOST_NETWORK=1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OS {

struct ReadStream;

enum ReadStreamEvent : unsigned long {
    StreamEventOpenCompleted = 1,
    StreamEventHasBytesAvailable = 2,
    StreamEventErrorOccurred = 8,
    StreamEventEndEncountered = 16,
};

using ReadStreamClientCallBack = void (*)(ReadStream* stream, unsigned long event, void* info);

// A GET stream for a URL; null when the text is not an http or https URL.
ReadStream* HttpReadStreamCreate(const char* url);
// The events the client hears; a null callback clears the client.
bool ReadStreamSetClient(ReadStream* stream, unsigned long events, ReadStreamClientCallBack callBack, void* info);
void ReadStreamScheduleWithRunLoop(ReadStream* stream);
void ReadStreamUnscheduleFromRunLoop(ReadStream* stream);
// Starts the request; false (and nothing sent) for a peer the host refuses.
bool ReadStreamOpen(ReadStream* stream);
// Up to `max` bytes received so far; 0 when none are waiting, -1 after an error.
long ReadStreamRead(ReadStream* stream, unsigned char* buffer, long max);
void ReadStreamClose(ReadStream* stream);
void ReadStreamRelease(ReadStream* stream);

// Percent escapes: every valid escape decoded; and the escapes a URL needs
// added (spaces, "%", quotes, non-ASCII bytes of UTF-8 text ...), so a URL
// written with or without escapes gives the same request.
std::string URLReplacePercentEscapes(const std::string& text);
std::string URLAddPercentEscapes(const std::string& text);

}  // namespace OS

namespace HostHttp {

// The URLs the host sent requests for, in order.
const std::vector<std::string>& Requests();
// Streams not yet released (tests check that every transfer let go).
long LiveStreams();
void Reset();

}  // namespace HostHttp
