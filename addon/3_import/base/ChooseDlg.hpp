// The dialog an import opens with when a file can become more than one kind
// of thing: one button per way, each closing the dialog with its way chosen.
// OK stays hidden; Cancel ends the import. Each import describes its dialog
// in a Layout.
#pragma once

#include <span>

class ImportChooseDlg {
public:
    // Item `item` shows string `index` of the list `list`.
    struct Text {
        short item, list;
        long index;
    };
    // The button `item` closes the dialog with `choice`.
    struct Way {
        short item, choice;
    };
    struct Layout {
        short resource, width, height;
        short titleList;
        long titleIndex;
        std::span<const Text> texts;  // in this order, after the title, OK and Cancel
        std::span<const Way> ways;
    };

    explicit ImportChooseDlg(const Layout& layout) : lay(layout) {}

    // True when a way's button closed it; `choice` then holds that way.
    bool ShowDialog();
    void SetItems();
    short MsgClick(short item);

    short dialId = 0;
    short choice = 1;

private:
    const Layout& lay;
};
