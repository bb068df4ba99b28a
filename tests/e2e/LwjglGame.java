// A game's window made with LWJGL 2 (Debian's liblwjgl-java), as games make it: a title that holds
// the game's version, an OpenGL display, the game's loop; nothing of the program's to set (no
// LWJGL_WM_CLASS). It prints "ready", then a line for every left-button event that reaches it:
// "<steady microseconds> press|release button=0", the user's own among them.
// usage: java -Djava.library.path=/usr/lib/jni -cp lwjgl.jar:lwjgl_game.jar LwjglGame TITLE X Y SECONDS
import org.lwjgl.input.Mouse;
import org.lwjgl.opengl.Display;
import org.lwjgl.opengl.DisplayMode;

public class LwjglGame {
    public static void main(String[] args) throws Exception {
        Display.setTitle(args[0]);
        Display.setDisplayMode(new DisplayMode(300, 300));
        Display.setLocation(Integer.parseInt(args[1]), Integer.parseInt(args[2]));
        Display.create();
        System.out.println("ready");
        System.out.flush();
        long end = System.nanoTime() + Long.parseLong(args[3]) * 1000000000L;
        while (!Display.isCloseRequested() && System.nanoTime() < end) {
            Display.update();
            while (Mouse.next()) {
                if (Mouse.getEventButton() != 0) continue;
                System.out.println(System.nanoTime() / 1000 + (Mouse.getEventButtonState() ? " press" : " release")
                                   + " button=0");
                System.out.flush();
            }
            Display.sync(120);
        }
        Display.destroy();
    }
}
