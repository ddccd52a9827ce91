/*
 * Key tables that tell the record code which saved key each board member is read from and written
 * to: one Fields specialisation per record, each a static array of field entries pairing a member
 * pointer with its key name. Agent cards and sub-cards mark every key kRequired, while the board's
 * own entries are listed without it.
 */
#pragma once
// The key tables of the board records, for the sources that read or write them.
#include "app/board/board_save.h"
#include "app/record_codec.h"

namespace app::record {

template <>
struct Fields<board::CardSave> {
    using C = board::CardSave;
    // Five keys: the tab id plus the card's corner and size in board units.
    static constexpr std::array list = {
        field<&C::id>("id", kRequired), field<&C::x>("x", kRequired), field<&C::y>("y", kRequired),
        field<&C::w>("w", kRequired),   field<&C::h>("h", kRequired),
    };
};

template <>
struct Fields<board::SubCardSave> {
    using C = board::SubCardSave;
    // The same five keys as an agent card, with the string key in place of the numeric id.
    static constexpr std::array list = {
        field<&C::key>("key", kRequired), field<&C::x>("x", kRequired), field<&C::y>("y", kRequired),
        field<&C::w>("w", kRequired),     field<&C::h>("h", kRequired),
    };
};

template <>
struct Fields<board::BoardSave> {
    using B = board::BoardSave;
    // Entries follow BoardSave's member order, none of them marked kRequired.
    static constexpr std::array list = {
        field<&B::pan>("pan"),
        field<&B::zoom>("zoom"),
        field<&B::cards>("cards"),
        field<&B::order>("order"),
        field<&B::subs>("subs"),
        field<&B::running_only>("running_only"),
        field<&B::hidden>("hidden"),
        field<&B::conv_cards>("conv_cards"),
        field<&B::hidden_convs>("hidden_convs"),
        field<&B::show_convs>("show_convs"),
    };
};

}  // namespace app::record
