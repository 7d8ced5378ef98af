// The CD drive on libcdio: a worker thread asks the drive about its disc every second and reads
// audio sectors ahead of their use through libcdio's paranoia (which corrects read errors), so
// that no call from the game or the audio output waits for the drive.
#include "platform/Platform_Cd.h"

#include <algorithm>
#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace vl {

namespace {

constexpr auto kAskEvery = std::chrono::seconds(1);
// Frames read ahead: three seconds, enough to ride over a slow read.
constexpr size_t kAheadFrames = 3 * 44100;
constexpr int32_t kSectorSamples = kCdSectorFrames * 2;

class TLibcdioDrive final : public TCdDrive {
public:
  ~TLibcdioDrive() override {
    {
      std::lock_guard lock(d_lock);
      d_quit = true;
    }
    d_wake.notify_all();
    if (d_worker.joinable()) d_worker.join();
  }

  RCdDisc Disc() override {
    std::lock_guard lock(d_lock);
    Start();
    return d_disc;
  }

  void Read(int32_t from, int32_t to) override {
    {
      std::lock_guard lock(d_lock);
      Start();
      d_to = to, d_next = from;
      d_ring.clear(), d_head = 0;
      ++d_request;
    }
    d_wake.notify_all();
  }

  int32_t Take(int16_t* frames, int32_t count) override {
    std::lock_guard lock(d_lock);
    const auto n = int32_t(std::min(Ahead(), size_t(count)));
    std::copy_n(d_ring.begin() + ptrdiff_t(d_head), 2 * n, frames);
    d_head += 2 * size_t(n);
    // Taken samples are dropped now and then rather than at every take.
    if (d_head * 2 > d_ring.size())
      d_ring.erase(d_ring.begin(), d_ring.begin() + ptrdiff_t(d_head)), d_head = 0;
    if (n > 0) d_wake.notify_all();
    return n;
  }

  void StopReading() override {
    std::lock_guard lock(d_lock);
    d_to = d_next = 0;
    d_ring.clear(), d_head = 0;
    ++d_request;
  }

  void SetDoor(bool open) override {
    {
      std::lock_guard lock(d_lock);
      Start();
      d_door = open ? 1 : 2;
    }
    d_wake.notify_all();
  }

private:
  // Frames read and not yet taken.
  size_t Ahead() const { return (d_ring.size() - d_head) / 2; }

  // The worker starts with the first question: a game that never uses the drive never opens it.
  void Start() {
    if (!d_worker.joinable()) d_worker = std::thread([this] { Work(); });
  }

  void Work() {
    std::unique_lock lock(d_lock);
    auto asked = std::chrono::steady_clock::time_point();
    while (!d_quit) {
      if (const int door = std::exchange(d_door, 0)) {
        lock.unlock();
        Door(door == 1);
        lock.lock();
        asked = {};
        continue;
      }
      if (std::chrono::steady_clock::now() - asked >= kAskEvery) {
        lock.unlock();
        const RCdDisc disc = Ask();
        lock.lock();
        d_disc = disc;
        asked = std::chrono::steady_clock::now();
        continue;
      }
      if (d_next < d_to && Ahead() + kCdSectorFrames <= kAheadFrames) {
        const int32_t sector = d_next;
        const uint64_t request = d_request;
        lock.unlock();
        int16_t samples[kSectorSamples];
        const bool read = ReadSector(sector, samples);
        lock.lock();
        if (request != d_request) continue;
        // An unreadable sector plays as silence rather than stopping the music.
        if (!read) std::fill(std::begin(samples), std::end(samples), int16_t(0));
        d_ring.insert(d_ring.end(), std::begin(samples), std::end(samples));
        ++d_next;
        continue;
      }
      d_wake.wait_for(lock, kAskEvery);
    }
    lock.unlock();
    Close();
  }

  RCdDisc Ask() {
    RCdDisc disc;
    if (!d_cdio) d_cdio = cdio_open(nullptr, DRIVER_DEVICE);
    if (!d_cdio) return disc;
    if (cdio_get_media_changed(d_cdio) != 0) ForgetDisc();
    const track_t first = cdio_get_first_track_num(d_cdio), count = cdio_get_num_tracks(d_cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
      ForgetDisc();
      return disc;
    }
    for (track_t t = first; t < first + count; ++t) {
      RCdTrack track;
      track.ct_start = cdio_get_track_lsn(d_cdio, t);
      track.ct_sectors = int32_t(cdio_get_track_sec_count(d_cdio, t));
      track.ct_audio = cdio_get_track_format(d_cdio, t) == TRACK_FORMAT_AUDIO;
      disc.cd_tracks.push_back(track);
    }
    disc.cd_present = true;
    return disc;
  }

  bool ReadSector(int32_t sector, int16_t* samples) {
    if (!d_cdio) return false;
    if (!d_paranoia) {
      d_cdda = cdio_cddap_identify_cdio(d_cdio, CDDA_MESSAGE_FORGETIT, nullptr);
      if (d_cdda && cdio_cddap_open(d_cdda) == 0) d_paranoia = cdio_paranoia_init(d_cdda);
      if (d_paranoia) cdio_paranoia_modeset(d_paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
      d_at = -1;
    }
    if (!d_paranoia) return cdio_read_audio_sectors(d_cdio, samples, sector, 1) == DRIVER_OP_SUCCESS;
    if (d_at != sector) cdio_paranoia_seek(d_paranoia, sector, SEEK_SET);
    const int16_t* read = cdio_paranoia_read(d_paranoia, nullptr);
    d_at = sector + 1;
    if (!read) return false;
    std::memcpy(samples, read, sizeof(int16_t) * kSectorSamples);
    return true;
  }

  void Door(bool open) {
    ForgetDisc();
    if (open) {
      if (d_cdio) cdio_eject_media(&d_cdio); // closes the handle too
      d_cdio = nullptr;
    } else {
      if (d_cdio) cdio_destroy(d_cdio);
      d_cdio = nullptr;
      cdio_close_tray(nullptr, nullptr);
    }
  }

  void ForgetDisc() {
    if (d_paranoia) cdio_paranoia_free(d_paranoia);
    if (d_cdda) cdio_cddap_close_no_free_cdio(d_cdda);
    d_paranoia = nullptr, d_cdda = nullptr;
  }

  void Close() {
    ForgetDisc();
    if (d_cdio) cdio_destroy(d_cdio);
    d_cdio = nullptr;
  }

  std::mutex d_lock;
  std::condition_variable d_wake;
  std::thread d_worker;
  bool d_quit = false;
  int d_door = 0; // 1 open, 2 close, asked of the worker
  RCdDisc d_disc;
  int32_t d_to = 0, d_next = 0; // the sectors to read
  uint64_t d_request = 0;
  std::vector<int16_t> d_ring; // read samples, taken from d_head on
  size_t d_head = 0;
  // The worker's own.
  CdIo_t* d_cdio = nullptr;
  cdrom_drive_t* d_cdda = nullptr;
  cdrom_paranoia_t* d_paranoia = nullptr;
  int32_t d_at = -1;
};

} // namespace

std::unique_ptr<TCdDrive> OpenCdDrive() {
  return std::make_unique<TLibcdioDrive>();
}

} // namespace vl
