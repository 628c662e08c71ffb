// The frames that the animation benchmarks draw, for any window type with
// the GWindow calls they use (GWindow itself, or the bare Qt side's
// painter on an image): clear, then 200 shapes in blue and red that move
// with the frame's number.
#ifndef BENCH_ANIMATIONFRAME_H
#define BENCH_ANIMATIONFRAME_H

namespace animationframe {

template <typename Window>
void draw(Window& gw, int frame) {
    gw.clear();
    for (int i = 0; i < 200; ++i) {
        double x = (frame * 3 + i * 37) % 480, y = (i * 53) % 280;
        gw.setColor(i % 2 == 0 ? "blue" : "red");
        if (i % 4 == 0) gw.fillOval(x, y, 20, 15);
        if (i % 4 == 1) gw.fillRect(x, y, 12, 12);
        if (i % 4 == 2) gw.drawLine(x, y, x + 20, y + 10);
        if (i % 4 == 3) gw.drawRect(x, y, 15, 10);
    }
}

}  // namespace animationframe

#endif
