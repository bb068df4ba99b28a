// A game's window made with LWJGL 2 (Debian's liblwjgl-java), as games make it: a title that holds
// the game's version, an OpenGL display, the game's loop; nothing of the program's to set (no
// LWJGL_WM_CLASS). It prints "ready", then a line for every left-button event that reaches it:
// "<steady microseconds> press|release button=0", the user's own among them.
//   --launcher  first a launcher in the same virtual machine, as games have: a Swing frame
//               ("Blockgame Launcher") and a dialog of it ("Options"); then "launcher"
//   --wait      the display is made once a line comes on standard input
// usage: java -Djava.library.path=/usr/lib/jni -cp lwjgl.jar:lwjgl_game.jar LwjglGame TITLE X Y SECONDS
//        [--launcher] [--wait]
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.util.Arrays;
import javax.swing.JDialog;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import org.lwjgl.input.Mouse;
import org.lwjgl.opengl.Display;
import org.lwjgl.opengl.DisplayMode;

public class LwjglGame {
    public static void main(String[] args) throws Exception {
        boolean launcher = Arrays.asList(args).contains("--launcher");
        boolean wait = Arrays.asList(args).contains("--wait");
        if (launcher) {
            SwingUtilities.invokeAndWait(() -> {
                JFrame frame = new JFrame("Blockgame Launcher");
                frame.setSize(300, 200);
                frame.setLocation(400, 40);
                frame.setVisible(true);
                JDialog options = new JDialog(frame, "Options");
                options.setSize(250, 150);
                options.setLocation(400, 400);
                options.setVisible(true);
            });
            System.out.println("launcher");
            System.out.flush();
        }
        if (wait) new BufferedReader(new InputStreamReader(System.in)).readLine();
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
        System.exit(0);
    }
}
