// Qt's warnings about painting (a painter on a device that cannot be painted,
// a repaint inside a repaint, a widget's paint engine asked for outside its
// paint event) are faults of the code that paints. This handler of Qt's
// messages turns them into failures of the test that was running, or hands
// them to a collector (the form walk reports them as faults of a form).
#pragma once

#include <string>
#include <vector>

namespace paintcheck {

// Whether a Qt message is a painting warning.
bool IsPaintWarning(const std::string& message);

// Installs (once) the message handler and makes painting warnings fail the
// running test (GoogleTest), or its test suite's set-up and tear-down. Every
// message is passed on to the handler that was there before.
void Install();

// While set, painting warnings go to the collector instead of failing a
// test (prefixed "Qt: "). Returns the previous collector.
std::vector<std::string>* CollectInto(std::vector<std::string>* collector);

}  // namespace paintcheck
