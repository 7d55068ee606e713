#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QUuid>

#include <variant>

/// How one outline flash is drawn: `blink` lights the outline `times` times in its colour,
/// `sweep` runs a coloured stroke along it. Deliberately without equality: reactions are told
/// apart by their id alone.
class AuraReactionKind {
public:
    struct Blink {
        int times = 1;
        QColor color;
    };
    struct Sweep {
        QColor color;
    };
    using Payload = std::variant<Blink, Sweep>;

    AuraReactionKind() : m_payload(Blink{}) {}
    AuraReactionKind(Payload payload) : m_payload(std::move(payload)) {}

    static AuraReactionKind blink(int times, QColor color) { return AuraReactionKind(Blink{times, color}); }
    static AuraReactionKind sweep(QColor color) { return AuraReactionKind(Sweep{color}); }

    const Payload& payload() const { return m_payload; }
    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&m_payload);
    }
    bool isBlink() const { return std::holds_alternative<Blink>(m_payload); }
    bool isSweep() const { return std::holds_alternative<Sweep>(m_payload); }
    QColor color() const
    {
        return std::visit([](const auto& kind) { return kind.color; }, m_payload);
    }
    /// Blink count; a sweep counts as none.
    int times() const
    {
        const auto* blink = as<Blink>();
        return blink ? blink->times : 0;
    }

private:
    Payload m_payload;
};

/// One flash of the island's outline. Every reaction gets a fresh id and two reactions are equal
/// exactly when their ids are, so the same flash requested twice in a row still plays twice.
class AuraReaction {
public:
    explicit AuraReaction(AuraReactionKind kind) : AuraReaction(QUuid::createUuid(), std::move(kind)) {}
    AuraReaction(QUuid id, AuraReactionKind kind) : m_id(id), m_kind(std::move(kind)) {}

    QUuid id() const { return m_id; }
    const AuraReactionKind& kind() const { return m_kind; }

    bool operator==(const AuraReaction& other) const { return m_id == other.m_id; }

private:
    QUuid m_id;
    AuraReactionKind m_kind;
};

inline size_t qHash(const AuraReaction& reaction, size_t seed = 0) noexcept { return qHash(reaction.id(), seed); }
