#pragma once

#include <QPoint>
#include <cstddef>
#include <vector>

// Click positions of a secret while they are needed, wiped when dropped.
// The storage is reserved once: a vector that grew would leave unwiped
// copies of the earlier clicks behind. Clicks past kMaxSealedClicks + 1 are
// not kept; the list is then already longer than any sealed secret, and
// stays so.
class SecretClicks {
public:
    SecretClicks();
    ~SecretClicks();
    SecretClicks(const SecretClicks&) = delete;
    SecretClicks& operator=(const SecretClicks&) = delete;

    void append(QPoint click);
    void clear(); // wipes
    const std::vector<QPoint>& points() const { return m_points; }
    std::size_t size() const { return m_points.size(); }

private:
    std::vector<QPoint> m_points;
};

// Wipes the clicks of a list that may grow without bound (a scrambled
// secret has no limit on its clicks), then empties it. Copies a vector
// left behind as it grew are not reached: hold such lists for as short a
// time as they are needed.
void WipeClicks(std::vector<QPoint>& clicks);
