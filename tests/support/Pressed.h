#pragma once
// Code under test that sends a paid request the way the app does: on behalf of a user's press.
// The app sends none outside one, and a test that does fails (FaultWatch.cpp). For tests that
// link the service library.
#include "Spend.h"

#include <optional>
#include <type_traits>
#include <utility>

// Runs `sending` as one press of a control of its own and returns what it returns (a task that
// sends, typically).
template<typename Sending>
auto pressed(Sending &&sending) -> decltype(sending())
{
    using Result = decltype(sending());
    Spend control;
    if constexpr (std::is_void_v<Result>) {
        control.run(std::forward<Sending>(sending));
    } else {
        std::optional<Result> out;
        control.run([&] { out.emplace(sending()); });
        return std::move(*out);
    }
}

// While it lives, everything sent counts as asked by a press, without keeping any control busy:
// for the service client's own tests, whose requests stand for any the app sends.
class OnBehalfOfAPress
{
public:
    OnBehalfOfAPress()
        : m_within(Spend::Intent())
    {
    }

private:
    Spend::Within m_within;
};
