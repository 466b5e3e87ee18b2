#pragma once
// One visitor from several lambdas, for std::visit: a variant's alternative without a lambda
// fails to compile instead of being skipped.
template <typename... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;
