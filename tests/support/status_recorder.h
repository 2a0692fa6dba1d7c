// An IPrintingStatusMonitor that records every notification in order.
#pragma once

#include <utility>
#include <vector>

#include "composer/stream/IPrintingStatusMonitor.h"

namespace vpc_test {

class StatusRecorder : public VelmoraPDLComposer::DataStream::IPrintingStatusMonitor {
  public:
    using Event = std::pair<int, long>;  // (status type, value)

    void Notify(const Enum_PrintingStatusType& type, long value) override {
        m_events.emplace_back(static_cast<int>(type), value);
    }

    const std::vector<Event>& Events() const { return m_events; }
    // How many notifications of `type` (with `value`, when given) arrived.
    int Count(int type) const {
        int n = 0;
        for (const Event& e : m_events) n += e.first == type;
        return n;
    }
    int Count(int type, long value) const {
        int n = 0;
        for (const Event& e : m_events) n += e.first == type && e.second == value;
        return n;
    }
    void Clear() { m_events.clear(); }

  private:
    std::vector<Event> m_events;
};

}  // namespace vpc_test
