// Extension lists (image, music, video) and their text form in the settings
// file: the items concatenated with no separator, each item normally starting
// with ".", so the dots mark where items begin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorvel {

// The default lists' texts, one definition each.
inline constexpr std::string_view kDefaultImageExtensions =
    ".bmp.jpg.jpeg.png.gif.ani.cur.ico.tga.tif.tiff";
inline constexpr std::string_view kDefaultMusicExtensions =
    ".wav.wma.mp3.ogg.tta.ape.mid.midi.aif.aiff.au.m4a.ac3.aac.mpa.ra.rma.rmp.mka";
inline constexpr std::string_view kDefaultVideoExtensions =
    ".avi.asf.wmv.wm.mpg.mpeg.mp4.3gp.3g2.swf.flv.vob.ifo.mov.qt.amr.rm.ram.rpm.mkv";

// The text form of `items`: their bytes, in order, with nothing between.
std::string JoinExtensionList(const std::vector<std::string>& items);

// The items `text` yields, in order: each "." starts a new item; bytes before
// the first "." are dropped; a text without any "." yields one empty item; the
// empty text yields none.
std::vector<std::string> SplitExtensionList(std::string_view text);

}  // namespace zorvel
