// Tests of unreadable folders run as root in CI, and root ignores permission
// bits. DropDacCapabilities removes the two capabilities that let it, for
// the calling thread, until the object goes.
#pragma once

namespace zorvel::test {

class DropDacCapabilities {
 public:
  DropDacCapabilities();
  ~DropDacCapabilities();
  DropDacCapabilities(const DropDacCapabilities&) = delete;
  DropDacCapabilities& operator=(const DropDacCapabilities&) = delete;

 private:
  bool dropped_ = false;
};

}  // namespace zorvel::test
